#include "ui/form1.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <initializer_list>
#include <string>

#include "core/amount_text.h"
#include "core/convert.h"
#include "ui/handler_guard.h"
#include "ui_form1.h"

namespace valutrix {

TForm1* Form1 = nullptr;
bool fromLire = false;
static_assert(sizeof fromLire == 1, "the direction flag is one byte");

namespace {

// Where the window opens, its top-left frame corner in screen pixels (the
// one place that sets it: form1.ui gives the size only).
constexpr QPoint kDesignedPosition{192, 114};

// The design font is 11 pixels high at 96 pixels per inch (8 points).
constexpr int kDesignFontPixels = 11;
constexpr int kDesignDpi = 96;

// A single-line field is its text height plus 8 pixels of frame high.
constexpr int kFieldFramePixels = 8;

// value * num / den, rounded half away from zero; value, num and den are not
// negative.
int MulDiv(int value, int num, int den) { return (value * num + den / 2) / den; }

// An amount text is the field's content as UTF-8 bytes, unchanged.
std::string TextOf(const QLineEdit* field) { return field->text().toStdString(); }

// Writes `text` into the field unless it holds exactly those bytes already:
// then the field is left as it is, with its undo history, selection and
// caret, and no change handler runs. (QLineEdit::setText would clear the
// history and the selection and put the caret at the end even then.)
void SetTextOf(QLineEdit* field, const std::string& text) {
    if (TextOf(field) == text) return;
    field->setText(QString::fromStdString(text));
}

// A field shows its selection only while it has the focus. QLineEdit already
// drops the selection when the focus moves to another control; while the
// whole window is inactive (an error dialog is up) it keeps the selection,
// and these colours keep it invisible.
void HideSelectionWhenInactive(QLineEdit* field) {
    QPalette palette = field->palette();
    palette.setColor(
        QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Inactive, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
        palette.color(QPalette::Inactive, QPalette::Text));
    field->setPalette(palette);
}

// Gives a field right-to-left paragraph direction. QLineEdit lays its text out
// in the direction of the text itself (digits: left to right) whatever the
// widget's layoutDirection; only the direction key gives it a direction of its
// own. Sent once, it makes the field right-aligned with the bidirectional rules
// placing neutral characters such as a leading sign, while the text stays in
// typing order. It changes no text, so no change handler runs.
void MakeRightToLeft(QLineEdit* field) {
    QKeyEvent directionKey(QEvent::KeyPress, Qt::Key_Direction_R, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &directionKey);
}

}  // namespace

QRect ScaleDesignRect(const QRect& designed, int textHeight) {
    if (textHeight == kDesignTextHeight) return designed;
    const int left = MulDiv(designed.x(), textHeight, kDesignTextHeight);
    const int top = MulDiv(designed.y(), textHeight, kDesignTextHeight);
    const int right = MulDiv(designed.x() + designed.width(), textHeight, kDesignTextHeight);
    const int bottom = MulDiv(designed.y() + designed.height(), textHeight, kDesignTextHeight);
    return QRect(left, top, right - left, bottom - top);
}

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    Ui::TForm1 form;
    form.setupUi(this);
    Label1 = form.Label1;
    Label2 = form.Label2;
    btnConverti = form.btnConverti;
    edtLire = form.edtLire;
    edtEuro = form.edtEuro;

    // A fixed frame with window menu, minimise and close; no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    // The nearest sans-serif to the design font; the controls inherit it.
    QFont designFont(QStringLiteral("MS Sans Serif"));
    designFont.setStyleHint(QFont::SansSerif);
    designFont.setPixelSize(MulDiv(kDesignFontPixels, logicalDpiY(), kDesignDpi));
    setFont(designFont);

    // Fit the layout to the text height of the font actually found.
    const int textHeight = QFontMetrics(font()).height();
    for (QWidget* control :
        std::initializer_list<QWidget*>{Label1, Label2, btnConverti, edtLire, edtEuro})
        control->setGeometry(ScaleDesignRect(control->geometry(), textHeight));
    for (QLineEdit* field : {edtLire, edtEuro}) {
        field->resize(field->width(), textHeight + kFieldFramePixels);
        HideSelectionWhenInactive(field);
        MakeRightToLeft(field);
        field->installEventFilter(this);
    }
    // The captions take the size of their text, from their top-left corner.
    for (QLabel* caption : {Label1, Label2}) caption->resize(caption->sizeHint());
    setFixedSize(ScaleDesignRect(QRect(QPoint(), size()), textHeight).size());
    move(kDesignedPosition);

    connect(edtEuro, &QLineEdit::textChanged, this, Guarded([this] { edtEuroChange(); }));
    connect(btnConverti, &QPushButton::clicked, this, Guarded([this] { btnConvertiClick(); }));
    connect(edtLire, &QLineEdit::textChanged, this, Guarded([this] { edtLireChange(); }));
}

TForm1::~TForm1() = default;

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // In a one-line field Up does what Left does and Down what Right does,
    // with the same modifiers (Shift selects, Ctrl moves by word); QLineEdit
    // would ignore them. Left and Right already follow the field's
    // right-to-left direction, so Up and Down do too.
    if (event->type() == QEvent::KeyPress && (watched == edtLire || watched == edtEuro)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            QKeyEvent mirrored(QEvent::KeyPress,
                key->key() == Qt::Key_Up ? Qt::Key_Left : Qt::Key_Right, key->modifiers(),
                key->text(), key->isAutoRepeat(), static_cast<quint16>(key->count()));
            QCoreApplication::sendEvent(watched, &mirrored);
            event->setAccepted(mirrored.isAccepted());
            return true;
        }
    }
    // A field's standard edit menu, left to right like the rest of the window:
    // QLineEdit would give it the field's own direction and mirror it.
    if (event->type() == QEvent::ContextMenu && (watched == edtLire || watched == edtEuro)) {
        QMenu* menu = static_cast<QLineEdit*>(watched)->createStandardContextMenu();
        menu->setLayoutDirection(Qt::LeftToRight);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::edtEuroChange() { fromLire = false; }

void TForm1::btnConvertiClick() {
    // Writing the other field is a change of that field: its handler runs
    // inside setText and turns the direction round, unless the text is the
    // same as before, in which case nothing happens at all.
    const char mark = decimalMark();
    if (fromLire) SetTextOf(edtEuro, LireTextToEuroText(TextOf(edtLire), mark));
    else SetTextOf(edtLire, EuroTextToLireText(TextOf(edtEuro), mark));
}

void TForm1::edtLireChange() { fromLire = true; }

}  // namespace valutrix
