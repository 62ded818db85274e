// The converter window as built: frame, controls, tab order, directions, font.
#include <QAccessible>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "ui/form1.h"

using valutrix::ScaleDesignRect;
using valutrix::TForm1;

namespace {

// Line height of the widget's font, which picks the Layout row.
int TextHeightOf(const QWidget& widget) { return QFontMetrics(widget.font()).height(); }

// The window as laid out for each text height that a sans-serif font of
// 11 pixels may have, worked out by hand from the designed rectangles (at
// the design height 13): each edge x becomes round(x * height / 13), halves
// up. A caption's size is its text's, so only its corner is fixed; a field
// is as high as the text and its frame (8 pixels).
struct Layout {
    // Key of the row: the font's line height in pixels.
    int textHeight;
    // Window size, also its fixed minimum and maximum.
    QSize client;
    // Top-left corners of the two captions.
    QPoint label1, label2;
    QRect button, lire, euro;
};

// Example for height 16: the design button 64,112 to 209,137 has its edges scaled by 16 / 13 to
// 78.8, 137.8, 257.2 and 168.6, rounded to 79, 138, 257 and 169, giving the stored 79, 138, 178 by
// 31.
const Layout kLayouts[] = {
    {10, {202, 122}, {31, 25}, {31, 62}, {49, 86, 112, 19}, {55, 18, 100, 18}, {55, 55, 100, 18}},
    {11, {222, 134}, {34, 27}, {34, 68}, {54, 95, 123, 21}, {61, 20, 109, 19}, {61, 61, 109, 19}},
    {12, {242, 146}, {37, 30}, {37, 74}, {59, 103, 134, 23}, {66, 22, 120, 20}, {66, 66, 120, 20}},
    {13, {262, 158}, {40, 32}, {40, 80}, {64, 112, 145, 25}, {72, 24, 129, 21}, {72, 72, 129, 21}},
    {14, {282, 170}, {43, 34}, {43, 86}, {69, 121, 156, 27}, {78, 26, 138, 22}, {78, 78, 138, 22}},
    {15, {302, 182}, {46, 37}, {46, 92}, {74, 129, 167, 29}, {83, 28, 149, 23}, {83, 83, 149, 23}},
    {16, {322, 194}, {49, 39}, {49, 98}, {79, 138, 178, 31}, {89, 30, 158, 24}, {89, 89, 158, 24}},
    {17, {343, 207}, {52, 42}, {52, 105}, {84, 146, 189, 33}, {94, 31, 169, 25}, {94, 94, 169, 25}},
    {18, {363, 219}, {55, 44}, {55, 111}, {89, 155, 200, 35}, {100, 33, 178, 26},
        {100, 100, 178, 26}},
    {19, {383, 231}, {58, 47}, {58, 117}, {94, 164, 211, 36}, {105, 35, 189, 27},
        {105, 105, 189, 27}},
    {20, {403, 243}, {62, 49}, {62, 123}, {98, 172, 224, 39}, {111, 37, 198, 28},
        {111, 111, 198, 28}},
};

// Linear search; heights outside 10 to 20 give null, which the tests report together with the
// height found.
const Layout* LayoutFor(int textHeight) {
    for (const Layout& layout : kLayouts)
        if (layout.textHeight == textHeight) return &layout;
    return nullptr;
}

// The leftmost and rightmost columns of `image` that hold a pixel darker than
// mid-grey, or (-1, -1).
std::pair<int, int> InkColumns(const QImage& image) {
    int first = -1;
    int last = -1;
    // Scans column by column; the inner loop stops at the first dark pixel, since one marks the
    // column as ink.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 96) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

}  // namespace

class FormLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void frame();
    void controls_data();
    void controls();
    void captionsFitTheirTextAndLineUpWithTheirFields();
    void tabOrderIsButtonLireEuro();
    void onlyTheAmountFieldsAreRightToLeft();
    void amountsAreDrawnFlushRight();
    void font();
    void captionsNameTheirFieldsWithoutAccessKeys();
    void amountFieldsAreEmptyAndUnlimited();
    void scaleDesignRect_data();
    void scaleDesignRect();
};

void FormLayoutTest::frame() {
    TForm1 form;
    const Layout* layout = LayoutFor(TextHeightOf(form));
    QVERIFY2(layout,
        qPrintable(
            QStringLiteral("no layout worked out for text height %1").arg(TextHeightOf(form))));
    QCOMPARE(form.windowTitle(), QStringLiteral("Valutrix con VCL"));
    QCOMPARE(form.objectName(), QStringLiteral("Form1"));
    QCOMPARE(form.pos(), QPoint(192, 114));
    QCOMPARE(form.size(), layout->client);
    // Equal minimum and maximum make the size fixed.
    QCOMPARE(form.minimumSize(), layout->client);
    QCOMPARE(form.maximumSize(), layout->client);

    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(form.isWindow());
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));  // else Qt adds maximise
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

    // The window is filled with the palette's button colour.
    QCOMPARE(form.backgroundRole(), QPalette::Button);
    QVERIFY(form.autoFillBackground());
    // Constructing the window does not show it.
    QVERIFY(!form.isVisible());
}

void FormLayoutTest::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");

    QTest::newRow("Label1") << "Label1"
                            << "QLabel"
                            << "Lire:";
    QTest::newRow("Label2") << "Label2"
                            << "QLabel"
                            << "Euro:";
    QTest::newRow("btnConverti") << "btnConverti"
                                 << "QPushButton"
                                 << "Converti !";
    QTest::newRow("edtLire") << "edtLire"
                             << "QLineEdit"
                             << "";
    QTest::newRow("edtEuro") << "edtEuro"
                             << "QLineEdit"
                             << "";
}

void FormLayoutTest::controls() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, text);

    TForm1 form;
    auto* control = form.findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    QCOMPARE(control->parentWidget(), &form);
    // Exact class name, so a subclass would fail.
    QCOMPARE(control->metaObject()->className(), qPrintable(className));
    QCOMPARE(control->property("text").toString(), text);

    // Each control's own font picks the row, so the control is placed by the height of the text it
    // shows.
    const Layout* layout = LayoutFor(TextHeightOf(*control));
    QVERIFY2(layout,
        qPrintable(
            QStringLiteral("no layout worked out for text height %1").arg(TextHeightOf(*control))));
    const QHash<QString, QRect> placed{
        {"btnConverti", layout->button}, {"edtLire", layout->lire}, {"edtEuro", layout->euro}};
    const QHash<QString, QPoint> corners{{"Label1", layout->label1}, {"Label2", layout->label2}};
    // Captions are compared by corner only, since their size follows their text.
    if (className == QLatin1String("QLabel")) QCOMPARE(control->pos(), corners.value(name));
    else QCOMPARE(control->geometry(), placed.value(name));

    // The members are the controls of those names.
    const QHash<QString, QWidget*> members{{"Label1", form.Label1}, {"Label2", form.Label2},
        {"btnConverti", form.btnConverti}, {"edtLire", form.edtLire}, {"edtEuro", form.edtEuro}};
    // The public member pointers must be the same objects that findChild returns.
    QCOMPARE(members.value(name), control);
}

void FormLayoutTest::captionsFitTheirTextAndLineUpWithTheirFields() {
    TForm1 form;
    const QFontMetrics metrics(form.font());
    for (auto [caption, field] :
        {std::pair{form.Label1, form.edtLire}, std::pair{form.Label2, form.edtEuro}}) {
        QVERIFY(caption->width() >= metrics.horizontalAdvance(caption->text()));
        QCOMPARE(caption->height(), metrics.height());
        // Caption and field must end on the same pixel row.
        QCOMPARE(caption->geometry().bottom(), field->geometry().bottom());
        QVERIFY(caption->geometry().right() < field->x());
    }
    // At the design height the exact bottoms are known: Label1 at 32 plus 13 is 45, as edtLire at
    // 24 plus 21; Label2 at 80 plus 13 is 93, as edtEuro at 72 plus 21.
    if (metrics.height() == valutrix::kDesignTextHeight) {
        QCOMPARE(form.Label1->y() + form.Label1->height(), 45);
        QCOMPARE(form.Label2->y() + form.Label2->height(), 93);
    }
}

void FormLayoutTest::tabOrderIsButtonLireEuro() {
    TForm1 form;
    QList<QWidget*> order;
    QWidget* widget = form.btnConverti;
    // Follows the focus chain from the button and keeps only widgets that Tab can reach; the count
    // limit ends the loop if the chain never returns to the button.
    do {
        if (widget->focusPolicy() & Qt::TabFocus) order << widget;
        widget = widget->nextInFocusChain();
    } while (widget != form.btnConverti && order.size() < 10);
    QCOMPARE(order, (QList<QWidget*>{form.btnConverti, form.edtLire, form.edtEuro}));
    QCOMPARE(form.Label1->focusPolicy(), Qt::NoFocus);
    QCOMPARE(form.Label2->focusPolicy(), Qt::NoFocus);
}

void FormLayoutTest::onlyTheAmountFieldsAreRightToLeft() {
    TForm1 form;
    // The window and the controls other than the amount fields stay left to right.
    QCOMPARE(form.layoutDirection(), Qt::LeftToRight);
    for (QWidget* w : std::initializer_list<QWidget*>{form.Label1, form.Label2, form.btnConverti})
        QCOMPARE(w->layoutDirection(), Qt::LeftToRight);
    for (QLineEdit* field : {form.edtLire, form.edtEuro}) {
        QCOMPARE(field->layoutDirection(), Qt::RightToLeft);
        // Natural (left) alignment, which right-to-left mirrors to the right.
        QCOMPARE(field->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    }
    for (QLabel* caption : {form.Label1, form.Label2})
        QCOMPARE(caption->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

// QLineEdit takes its paragraph direction from its content unless it is set
// explicitly; digits alone would be drawn from the left edge.
void FormLayoutTest::amountsAreDrawnFlushRight() {
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (QLineEdit* field : {form.edtLire, form.edtEuro}) {
        field->setText(QStringLiteral("1"));
        const QImage image = field->grab().toImage();
        const auto [first, last] =
            InkColumns(image.copy(3, 3, image.width() - 6, image.height() - 6));
        // The leftmost ink must lie in the right half, and the rightmost within 16 pixels of the
        // right edge.
        QVERIFY2(first > image.width() / 2, qPrintable(QString::number(first)));
        QVERIFY(last > image.width() - 16);
        // The text itself stays in typing order.
        field->setText(QStringLiteral("-1000"));
        QCOMPARE(field->text(), QStringLiteral("-1000"));
    }
}

void FormLayoutTest::font() {
    TForm1 form;
    const QFont font = form.font();
    QCOMPARE(font.family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(font.styleHint(), QFont::SansSerif);
    // Rounds 11 * dpi / 96 to nearest, halves up: at 96 dpi 1104 / 96 gives 11, at 120 dpi 1368 /
    // 96 gives 14.
    const int expectedPixels = (11 * form.logicalDpiY() + 48) / 96;
    QCOMPARE(font.pixelSize(), expectedPixels);
    QVERIFY(!font.bold());
    QVERIFY(!font.italic());
    // Every direct child must carry the window's font.
    for (QWidget* control : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        QCOMPARE(control->font(), font);
}

void FormLayoutTest::captionsNameTheirFieldsWithoutAccessKeys() {
    TForm1 form;
    QCOMPARE(form.Label1->buddy(), form.edtLire);
    QCOMPARE(form.Label2->buddy(), form.edtEuro);
    for (QLabel* caption : {form.Label1, form.Label2}) {
        QVERIFY(!caption->text().contains(QLatin1Char('&')));
        QCOMPARE(caption->textFormat(), Qt::PlainText);
    }
    // The fields' accessible names must equal their captions' text.
    QAccessibleInterface* lire = QAccessible::queryAccessibleInterface(form.edtLire);
    QAccessibleInterface* euro = QAccessible::queryAccessibleInterface(form.edtEuro);
    QVERIFY(lire && euro);
    QCOMPARE(lire->text(QAccessible::Name), QStringLiteral("Lire:"));
    QCOMPARE(euro->text(QAccessible::Name), QStringLiteral("Euro:"));
}

void FormLayoutTest::amountFieldsAreEmptyAndUnlimited() {
    TForm1 form;
    for (QLineEdit* field : {form.edtLire, form.edtEuro}) {
        QVERIFY(field->text().isEmpty());
        QCOMPARE(field->maxLength(), 32767);  // Qt's own limit, no lower one
        QVERIFY(field->inputMask().isEmpty());
        QVERIFY(!field->validator());
        QVERIFY(!field->isReadOnly());
        QVERIFY(field->hasFrame());
        QCOMPARE(field->echoMode(), QLineEdit::Normal);
        QCOMPARE(field->contextMenuPolicy(), Qt::DefaultContextMenu);
        QCOMPARE(field->focusPolicy(), Qt::StrongFocus);
    }
    // autoDefault is set, but the button is not default before the window is shown and the button
    // focused, which FormKeyboardTest checks.
    QVERIFY(form.btnConverti->autoDefault());
    QVERIFY(!form.btnConverti->isDefault());
    QCOMPARE(form.btnConverti->focusPolicy(), Qt::StrongFocus);
}

void FormLayoutTest::scaleDesignRect_data() {
    QTest::addColumn<QRect>("designed");
    QTest::addColumn<int>("textHeight");
    QTest::addColumn<QRect>("scaled");

    // At height 13 the factor is 1, so nothing moves.
    QTest::newRow("design height") << QRect(40, 32, 20, 13) << 13 << QRect(40, 32, 20, 13);
    // 40 * 16 / 13 = 49.2, 60 * 16 / 13 = 73.8; 32 -> 39.4, 45 -> 55.4.
    QTest::newRow("caption at 16") << QRect(40, 32, 20, 13) << 16 << QRect(49, 39, 25, 16);
    // Edges, not sizes, are scaled: 72 -> 88.6 and 201 -> 247.4 give a width
    // of 158 where 129 * 16 / 13 = 158.8 would give 159; 24 -> 29.5 and
    // 45 -> 55.4 give 25 where 21 * 16 / 13 = 25.8 would give 26.
    QTest::newRow("field at 16") << QRect(72, 24, 129, 21) << 16 << QRect(89, 30, 158, 25);
    // 262 * 16 / 13 = 322.5 and 158 * 16 / 13 = 194.5, both rounded down.
    QTest::newRow("client at 16") << QRect(0, 0, 262, 158) << 16 << QRect(0, 0, 322, 194);
    // To nearest, not down: 64 * 14 / 13 = 68.9, 112 * 14 / 13 = 120.6.
    QTest::newRow("button at 14") << QRect(64, 112, 145, 25) << 14 << QRect(69, 121, 156, 27);
    // Scaling down: left 13 becomes 12, top 26 becomes 24, right and bottom edges 39 become 36,
    // giving 24 by 12.
    QTest::newRow("smaller text") << QRect(13, 26, 26, 13) << 12 << QRect(12, 24, 24, 12);
}

void FormLayoutTest::scaleDesignRect() {
    QFETCH(QRect, designed);
    QFETCH(int, textHeight);
    QFETCH(QRect, scaled);
    // ScaleDesignRect takes a rectangle in design pixels and the current text height, and must
    // return the scaled rectangle exactly.
    QCOMPARE(ScaleDesignRect(designed, textHeight), scaled);
}

QTEST_MAIN(FormLayoutTest)
#include "form_layout_test.moc"
