// The converter window: the lire and euro fields, their captions and the
// Convert button, with the direction flag that the Convert command follows.
#pragma once

#include <QRect>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace valutrix {

// The window's stored layout (form1.ui) is designed for a font whose text is
// 13 pixels high. For another text height every edge is scaled by
// textHeight / 13, rounded to the nearest pixel:
//   (40, 32, 20 x 13) at 16 -> (49, 39, 25 x 16), at 13 -> unchanged.
inline constexpr int kDesignTextHeight = 13;
QRect ScaleDesignRect(const QRect& designed, int textHeight);

class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Builds the window and its controls from form1.ui, hidden and with empty
    // fields; no handler runs.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The controls, owned by the window (object names as the members).
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* btnConverti;
    QLineEdit* edtLire;
    QLineEdit* edtEuro;

public slots:
    // Every change of a field, typed or assigned, makes it the source of the
    // next conversion.
    void edtEuroChange();
    // The Convert command: converts the field that changed last into the
    // other one. Throws the core's exceptions before writing anything.
    void btnConvertiClick();
    void edtLireChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The one converter window, null until it is created (and again if creating
// it fails).
extern TForm1* Form1;

// The direction of the next conversion: true converts lire to euro. False at
// start; written only by edtLireChange and edtEuroChange, read only by
// btnConvertiClick. Declared here so that tests can watch it.
extern bool fromLire;

}  // namespace valutrix
