// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestSupport.h"

#include "gui/app/ToolBar.h"
#include "gui/documents/ActiveText.h"
#include "gui/documents/frmDocument.h"
#include "gui/frame/ToolWindows.h"
#include "gui/platform/Pictures.h"
#include "gui/platform/Twips.h"
#include "gui/tools/frmColor.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <optional>

class TestColor : public QObject
{
    Q_OBJECT
private slots:
    void freshMixer();
    void placesSizesAndLook_data();
    void placesSizesAndLook();
    void textsFitTheirControls();
    void fixedBorderOwnIconWindowMenu();
    void narrowMainWindowKeepsTheCaptionInReach();

    void sliderKeysChangeCodeAndBackground_data();
    void sliderKeysChangeCodeAndBackground();
    void trackClickStepsBySixteen();
    void blueAfterRedAndGreenKeepsTheirDigits();
    void typedTextThenSliderIsReplaced();

    void copyPutsTheBoxTextAndCloses();
    void enterPressesOnlyTheFocusedButton_data();
    void enterPressesOnlyTheFocusedButton();
    void cancelKeepsTheClipboard_data();
    void cancelKeepsTheClipboard();
    void closingDiscardsEverything_data();
    void closingDiscardsEverything();

    void secondOpenBringsTheSameWindowForward();
    void routesOpenTheMixer_data();
    void routesOpenTheMixer();
    void tagAndEditCommandsActOnTheBox();
    void closeColorMixer();
};

namespace
{

QColor background(const frmColor* mixer)
{
    return mixer->txtText->palette().color(QPalette::Base);
}

QMdiSubWindow* childOf(QWidget* w)
{
    return documents::ChildWindowOf(w);
}

// A main window in front with the mixer opened through its menu item.
frmColor* openMixer(MainFixture& f)
{
    f.showActive();
    f.trigger("color");
    return frame::FindToolWindow<frmColor>(*f.main);
}

// Where a mixer's child window stood when something in the mixer first took the focus.
class FirstFocusPlace : public QObject
{
public:
    FirstFocusPlace() { qApp->installEventFilter(this); }
    std::optional<QRect> place;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::FocusIn && !place && widget &&
            qobject_cast<frmColor*>(widget->parentWidget()))
            place = childOf(widget)->geometry();
        return false;
    }
};

QSlider* slider(frmColor* mixer, int channel)
{
    return QList<QSlider*>{mixer->Slider1, mixer->Slider2, mixer->Slider3}.at(channel);
}

} // namespace

void TestColor::freshMixer()
{
    MainFixture f;
    FirstFocusPlace focus;
    frmColor* mixer = openMixer(f);
    QVERIFY(mixer);
    QApplication::processEvents();
    // Placed at its final place and size before the focus came in, so that an input method
    // puts its window beside the real control.
    QVERIFY(focus.place);
    QCOMPARE(*focus.place, childOf(mixer)->geometry());
    QCOMPARE(f.activeChild(), childOf(mixer));
    QCOMPARE(f.activeChild()->windowTitle(), QStringLiteral("色の調合"));
    QCOMPARE(mixer->txtText->text(), QStringLiteral("#000000"));
    QCOMPARE(background(mixer), QColor(0, 0, 0));
    // The text keeps the system's window-text colour.
    QCOMPARE(mixer->txtText->palette().color(QPalette::Text),
             QApplication::palette(mixer->txtText).color(QPalette::Text));
    QTRY_COMPARE(QApplication::focusWidget(), mixer->cmdOK);
    for (int channel = 0; channel < 3; ++channel)
        QCOMPARE(slider(mixer, channel)->value(), 0);
    QCOMPARE(QStringList({mixer->RedValue, mixer->GreenValue, mixer->BlueValue, mixer->RedHex,
                          mixer->GreenHex, mixer->BlueHex}),
             QStringList({"0", "0", "0", "00", "00", "00"}));

    // Tab order: cmdOK, cmdCancel, the three sliders, the code box, and round again.
    const QList<QWidget*> order = {mixer->cmdCancel, mixer->Slider1, mixer->Slider2,
                                   mixer->Slider3,   mixer->txtText, mixer->cmdOK};
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void TestColor::placesSizesAndLook_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips"); // left, top, width, height
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour"); // of a label's text
    const auto row = [](const char* name, QRect r, const char* text, QColor c = QColor()) {
        QTest::newRow(name) << QString::fromLatin1(name) << r << QString::fromUtf8(text) << c;
    };
    row("Label1", {360, 240, 375, 375}, "赤", QColor(255, 0, 0));
    row("Slider1", {840, 240, 3495, 375}, "");
    row("Label2", {360, 960, 375, 375}, "緑", QColor(0, 255, 0));
    row("Slider2", {840, 960, 3495, 375}, "");
    row("Label3", {360, 1680, 375, 375}, "青", QColor(0, 0, 255));
    row("Slider3", {840, 1680, 3495, 375}, "");
    row("txtText", {960, 2400, 3135, 495}, "#000000");
    row("cmdOK", {2520, 3240, 1095, 375}, "コピー");
    row("cmdCancel", {3720, 3240, 1095, 375}, "ｷｬﾝｾﾙ");
}

void TestColor::placesSizesAndLook()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    MainFixture f;
    frmColor* mixer = openMixer(f);
    QCOMPARE(mixer->size(), platform::twipsToPixelsSize(5070, 3810));
    auto* control = mixer->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(),
             platform::twipsToPixelsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    const QStringList japanese = {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")};
    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->palette().color(QPalette::WindowText), colour);
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        QCOMPARE(label->font().pointSizeF(), 15.75);
        QVERIFY(label->font().bold());
        QVERIFY(japanese.contains(QFontInfo(label->font()).family()));
    } else if (auto* s = qobject_cast<QSlider*>(control)) {
        QCOMPARE(s->orientation(), Qt::Horizontal);
        QCOMPARE(s->minimum(), 0);
        QCOMPARE(s->maximum(), 255);
        QCOMPARE(s->singleStep(), 1);
        QCOMPARE(s->pageStep(), 16);
        QCOMPARE(s->tickPosition(), QSlider::TicksBelow);
        QCOMPARE(s->tickInterval(), 1);
    } else if (auto* box = qobject_cast<QLineEdit*>(control)) {
        QCOMPARE(box->text(), text);
        QCOMPARE(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(box->font().pointSizeF(), 20.25);
        QVERIFY(!box->isReadOnly());
        QVERIFY(japanese.contains(QFontInfo(box->font()).family()));
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(button->text(), text);
        QVERIFY(japanese.contains(QFontInfo(button->font()).family()));
    }
}

void TestColor::textsFitTheirControls()
{
    MainFixture f;
    frmColor* mixer = openMixer(f);
    for (QLabel* label : {mixer->Label1, mixer->Label2, mixer->Label3}) {
        const QRect ink = label->fontMetrics().boundingRect(label->text());
        QVERIFY2(ink.width() <= label->width() && ink.height() <= label->height(),
                 qPrintable(label->objectName()));
    }
    for (QPushButton* button : {mixer->cmdOK, mixer->cmdCancel}) {
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const QFontMetrics fm = button->fontMetrics();
        QVERIFY2(fm.horizontalAdvance(button->text()) + 2 * margin <= button->width(),
                 qPrintable(button->objectName()));
        QVERIFY2(fm.height() <= button->height(), qPrintable(button->objectName()));
    }
    // The widest code the sliders can make, and the glyphs' height inside the frame.
    QLineEdit* box = mixer->txtText;
    const QFontMetrics fm = box->fontMetrics();
    int widest = 0;
    for (const QChar digit : QStringLiteral("0123456789ABCDEF"))
        widest = std::max(widest, fm.horizontalAdvance(digit));
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    QVERIFY(fm.horizontalAdvance(u'#') + 6 * widest + 2 * frame <= box->width());
    QVERIFY(fm.tightBoundingRect(QStringLiteral("#0123456789ABCDEF")).height() <=
            box->height() - 2 * frame);
}

void TestColor::fixedBorderOwnIconWindowMenu()
{
    MainFixture f;
    frmColor* mixer = openMixer(f);
    QMdiSubWindow* sub = childOf(mixer);
    QVERIFY(sub->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(sub->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(sub->windowFlags() & Qt::WindowMaximizeButtonHint));
    const QSize before = sub->size();
    sub->resize(before + QSize(100, 100));
    QCOMPARE(sub->size(), before);
    QCOMPARE(sub->widget()->size(), platform::twipsToPixelsSize(5070, 3810));

    QIcon icon = sub->windowIcon();
    QVERIFY(!icon.isNull());
    QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
    QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
    QVERIFY(icon.availableSizes().contains(QSize(64, 64)));
    const QImage own = icon.pixmap(32, 32).toImage();
    QVERIFY(own != platform::AppIcon().pixmap(32, 32).toImage());
    for (const char* other :
         {":/pictures/document.png", ":/pictures/tool.png", ":/pictures/color.png"}) {
        const QIcon picture = platform::Picture(QString::fromLatin1(other));
        QVERIFY2(!picture.isNull(), other);
        QVERIFY2(own != picture.pixmap(32, 32).toImage(), other);
    }

    QMenu* windowMenu = f.main->findChild<QMenu*>(QStringLiteral("mnuWindow"));
    QVERIFY(windowMenu);
    emit windowMenu->aboutToShow();
    QStringList listed;
    for (QAction* a : windowMenu->actions()) {
        if (a->isCheckable() && a->isChecked())
            listed << a->text();
    }
    QCOMPARE(listed, QStringList{QStringLiteral("色の調合")});
}

void TestColor::narrowMainWindowKeepsTheCaptionInReach()
{
    MainFixture f; // the main window at its first-start size, narrower than the mixer
    frmColor* mixer = openMixer(f);
    QWidget* viewport = f.main->mdiArea()->viewport();
    QVERIFY(viewport->width() < childOf(mixer)->width());
    QCOMPARE(childOf(mixer)->pos(), QPoint(0, 0));
    const QPoint label = mixer->Label1->mapTo(viewport, QPoint(0, 0));
    QVERIFY(viewport->rect().contains(QRect(label, mixer->Label1->size())));
    // A second child is placed by the area as usual.
    f.newDocument(QStringLiteral("doc"));
    QVERIFY(f.activeChild()->x() >= 0 && f.activeChild()->y() >= 0);
}

void TestColor::sliderKeysChangeCodeAndBackground_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("code");
    QTest::newRow("red Right") << 0 << 0 << int(Qt::Key_Right) << 1 << "#010000";
    QTest::newRow("red Page Up") << 0 << 0 << int(Qt::Key_PageUp) << 16 << "#100000";
    QTest::newRow("red Page Down") << 0 << 100 << int(Qt::Key_PageDown) << 84 << "#540000";
    QTest::newRow("red Left at 0 stays") << 0 << 0 << int(Qt::Key_Left) << 0 << "#000000";
    QTest::newRow("green Right to the top") << 1 << 254 << int(Qt::Key_Right) << 255 << "#00FF00";
    QTest::newRow("green Page Up held at 255")
        << 1 << 250 << int(Qt::Key_PageUp) << 255 << "#00FF00";
    QTest::newRow("blue Left") << 2 << 11 << int(Qt::Key_Left) << 10 << "#00000A";
    QTest::newRow("blue Page Up") << 2 << 16 << int(Qt::Key_PageUp) << 32 << "#000020";
}

void TestColor::sliderKeysChangeCodeAndBackground()
{
    QFETCH(int, channel);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, value);
    QFETCH(QString, code);
    MainFixture f;
    frmColor* mixer = openMixer(f);
    QSlider* s = slider(mixer, channel);
    s->setValue(start);
    s->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), s);
    QTest::keyClick(s, Qt::Key(key));
    QCOMPARE(s->value(), value);
    QCOMPARE(mixer->txtText->text(), code);
    QColor expected(0, 0, 0);
    if (channel == 0)
        expected.setRed(value);
    else if (channel == 1)
        expected.setGreen(value);
    else
        expected.setBlue(value);
    QCOMPARE(background(mixer), expected);
    const QString decimal = QString::number(value);
    const QString hex = code.mid(1 + 2 * channel, 2);
    QCOMPARE(QStringList({mixer->RedValue, mixer->GreenValue, mixer->BlueValue}).at(channel),
             decimal);
    QCOMPARE(QStringList({mixer->RedHex, mixer->GreenHex, mixer->BlueHex}).at(channel), hex);
}

void TestColor::trackClickStepsBySixteen()
{
    MainFixture f;
    frmColor* mixer = openMixer(f);
    QSlider* s = mixer->Slider2;
    QStyleOptionSlider opt;
    opt.initFrom(s);
    opt.orientation = s->orientation();
    opt.minimum = s->minimum();
    opt.maximum = s->maximum();
    opt.sliderPosition = opt.sliderValue = s->value();
    opt.tickPosition = s->tickPosition();
    opt.tickInterval = s->tickInterval();
    opt.subControls = QStyle::SC_All;
    const QRect track =
        s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, s);
    // On the track beside the thumb, near its right end; then once more on the left.
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(track.right() - 4, track.center().y()));
    QCOMPARE(s->value(), 16);
    QCOMPARE(mixer->txtText->text(), QStringLiteral("#001000"));
    QCOMPARE(background(mixer), QColor(0, 16, 0));
    s->setValue(100);
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(track.left() + 4, track.center().y()));
    QCOMPARE(s->value(), 84);
    QCOMPARE(mixer->txtText->text(), QStringLiteral("#005400"));
}

void TestColor::blueAfterRedAndGreenKeepsTheirDigits()
{
    MainFixture f;
    frmColor* mixer = openMixer(f);
    mixer->Slider1->setValue(16);
    mixer->Slider2->setValue(128);
    mixer->Slider3->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), mixer->Slider3);
    QTest::keyClick(mixer->Slider3, Qt::Key_End);
    QCOMPARE(mixer->txtText->text(), QStringLiteral("#1080FF"));
    QCOMPARE(background(mixer), QColor(16, 128, 255));
    QTest::keyClick(mixer->Slider3, Qt::Key_Left);
    QCOMPARE(mixer->txtText->text(), QStringLiteral("#1080FE"));
    QCOMPARE(background(mixer), QColor(16, 128, 254));
}

void TestColor::typedTextThenSliderIsReplaced()
{
    MainFixture f;
    frmColor* mixer = openMixer(f);
    mixer->Slider1->setValue(255);
    mixer->txtText->setFocus();
    mixer->txtText->selectAll();
    QTest::keyClicks(mixer->txtText, QStringLiteral("abc"));
    QCOMPARE(mixer->txtText->text(), QStringLiteral("abc"));
    // Typing leaves the colour alone.
    QCOMPARE(background(mixer), QColor(255, 0, 0));
    mixer->Slider2->setFocus();
    QTest::keyClick(mixer->Slider2, Qt::Key_Right);
    QCOMPARE(mixer->txtText->text(), QStringLiteral("#FF0100"));
    QCOMPARE(background(mixer), QColor(255, 1, 0));
}

void TestColor::copyPutsTheBoxTextAndCloses()
{
    MainFixture f;
    frmColor* mixer = openMixer(f);
    QPointer<QMdiSubWindow> sub = childOf(mixer);
    mixer->Slider1->setValue(10);
    mixer->txtText->setFocus();
    mixer->txtText->selectAll();
    QTest::keyClicks(mixer->txtText, QStringLiteral("abc"));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(mixer->cmdOK, Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("abc"));
    QTRY_VERIFY(!sub);
    QCOMPARE(frame::FindToolWindow<frmColor>(*f.main), nullptr);

    // The code as the sliders made it, by keyboard: Space on the focused cmdOK.
    mixer = openMixer(f);
    mixer->Slider3->setValue(205);
    mixer->cmdOK->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), mixer->cmdOK);
    QTest::keyClick(mixer->cmdOK, Qt::Key_Space);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("#0000CD"));
    QTRY_COMPARE(frame::FindToolWindow<frmColor>(*f.main), nullptr);
}

void TestColor::enterPressesOnlyTheFocusedButton_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("clipboard"); // afterwards
    QTest::addColumn<bool>("closes");
    for (const auto& [name, key] : {std::pair{"Return", int(Qt::Key_Return)},
                                    std::pair{"keypad Enter", int(Qt::Key_Enter)}}) {
        QTest::addRow("%s on コピー", name) << "cmdOK" << key << "#C80000" << true;
        QTest::addRow("%s on ｷｬﾝｾﾙ", name) << "cmdCancel" << key << "kept" << true;
        // No button is a default that Enter presses from elsewhere.
        QTest::addRow("%s in the code box", name) << "txtText" << key << "kept" << false;
        QTest::addRow("%s on a slider", name) << "Slider2" << key << "kept" << false;
    }
}

void TestColor::enterPressesOnlyTheFocusedButton()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QString, clipboard);
    QFETCH(bool, closes);
    MainFixture f;
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    frmColor* mixer = openMixer(f);
    QPointer<QMdiSubWindow> sub = childOf(mixer);
    mixer->Slider1->setValue(200);
    auto* target = mixer->findChild<QWidget*>(focus);
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key(key));
    if (closes)
        QTRY_VERIFY(!sub);
    else
        QVERIFY(sub && sub->isVisible());
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
}

void TestColor::cancelKeepsTheClipboard_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc on cmdOK") << "cmdOK";
    QTest::newRow("Esc on a slider") << "Slider2";
    QTest::newRow("Esc in the code box") << "txtText";
    QTest::newRow("click on cmdCancel") << "cmdCancel";
}

void TestColor::cancelKeepsTheClipboard()
{
    QFETCH(QString, how);
    MainFixture f;
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    frmColor* mixer = openMixer(f);
    QPointer<QMdiSubWindow> sub = childOf(mixer);
    mixer->Slider1->setValue(200);
    if (how == QLatin1String("cmdCancel")) {
        QTest::mouseClick(mixer->cmdCancel, Qt::LeftButton);
    } else {
        auto* target = mixer->findChild<QWidget*>(how);
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key_Escape);
    }
    QTRY_VERIFY(!sub);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

void TestColor::closingDiscardsEverything_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close box") << "close box";
    QTest::newRow("コピー") << "cmdOK";
    QTest::newRow("reopened at once, before the old window is deleted") << "at once";
}

void TestColor::closingDiscardsEverything()
{
    QFETCH(QString, how);
    MainFixture f;
    frmColor* mixer = openMixer(f);
    mixer->Slider1->setValue(1);
    mixer->Slider2->setValue(2);
    mixer->Slider3->setValue(3);
    QPointer<QMdiSubWindow> sub = childOf(mixer);
    if (how == QLatin1String("cmdOK"))
        mixer->cmdOK->click();
    else
        sub->close();
    if (how != QLatin1String("at once"))
        QTRY_VERIFY(!sub);
    f.trigger("color");
    frmColor* again = frame::FindToolWindow<frmColor>(*f.main);
    QVERIFY(again);
    QVERIFY(childOf(again) != sub);
    QVERIFY(childOf(again)->isVisible());
    QCOMPARE(f.activeChild(), childOf(again));
    QCOMPARE(again->txtText->text(), QStringLiteral("#000000"));
    QCOMPARE(background(again), QColor(0, 0, 0));
    for (int channel = 0; channel < 3; ++channel)
        QCOMPARE(slider(again, channel)->value(), 0);
    QCOMPARE(again->BlueHex, QStringLiteral("00"));
    QTRY_VERIFY(!sub);
    QCOMPARE(f.children().size(), 2); // the start-up document and the new mixer
}

void TestColor::secondOpenBringsTheSameWindowForward()
{
    MainFixture f;
    frmColor* mixer = openMixer(f);
    mixer->Slider1->setValue(16);
    mixer->Slider3->setValue(255);
    mixer->txtText->setText(QStringLiteral("typed"));
    QMdiSubWindow* sub = childOf(mixer);
    f.newDocument(QStringLiteral("doc"));
    QVERIFY(f.activeChild() != sub);
    sub->showMinimized();
    f.trigger("color");
    QCOMPARE(frame::FindToolWindow<frmColor>(*f.main), mixer);
    QCOMPARE(f.activeChild(), sub);
    QVERIFY(!sub->isMinimized());
    QCOMPARE(f.children().size(), 3);
    QCOMPARE(mixer->Slider1->value(), 16);
    QCOMPARE(mixer->Slider3->value(), 255);
    QCOMPARE(mixer->txtText->text(), QStringLiteral("typed"));
    QCOMPARE(background(mixer), QColor(16, 0, 255));
    QCOMPARE(mixer->RedHex + mixer->GreenHex + mixer->BlueHex, QStringLiteral("1000FF"));
}

void TestColor::routesOpenTheMixer_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("Shift+F1 from a document") << "Shift+F1";
    QTest::newRow("toolbar button color") << "toolbar";
    QTest::newRow("toolbar dispatch of the key") << "dispatch";
}

void TestColor::routesOpenTheMixer()
{
    QFETCH(QString, route);
    MainFixture f;
    f.showActive();
    DocumentTextEdit* edit = f.activeEdit();
    const QString page = edit->toPlainText();
    edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    for (int round = 0; round < 2; ++round) {
        if (route == QLatin1String("Shift+F1"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1, Qt::ShiftModifier);
        else if (route == QLatin1String("toolbar"))
            f.main->tbToolBar()->button(QStringLiteral("color"))->click();
        else
            f.main->tbToolBar_ButtonClick(QStringLiteral("color"));
        frmColor* mixer = frame::FindToolWindow<frmColor>(*f.main);
        QVERIFY(mixer);
        QCOMPARE(f.activeChild(), childOf(mixer));
        QCOMPARE(f.children().size(), 2);
        QCOMPARE(edit->toPlainText(), page);
        // The second round starts from the document again.
        f.main->mdiArea()->setActiveSubWindow(childOf(edit));
        edit->setFocus();
    }
}

void TestColor::tagAndEditCommandsActOnTheBox()
{
    MainFixture f;
    const QString page = f.activeEdit()->toPlainText();
    frmColor* mixer = openMixer(f);
    QLineEdit* box = mixer->txtText;
    box->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), box);
    box->end(false);
    QTest::keyClick(box, Qt::Key_F9);
    QCOMPARE(box->text(), QStringLiteral("#000000<br>"));

    QApplication::clipboard()->setText(QStringLiteral("#ABCDEF"));
    box->selectAll();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->text(), QStringLiteral("#ABCDEF"));

    // Lines from another program arrive whole, their line ends made CR LF.
    QApplication::clipboard()->setText(QStringLiteral("a\nb"));
    box->selectAll();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->text(), QStringLiteral("a\r\nb"));
    mixer->cmdOK->click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("a\nb"));
    mixer = openMixer(f);
    box = mixer->txtText;
    box->setText(QStringLiteral("#ABCDEF"));
    box->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), box);
    box->setSelection(1, 2);
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(box->text(), QStringLiteral("#CDEF"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("AB"));

    // With the mixer active, the search command aims at its box.
    f.trigger("mnuSearch");
    QCOMPARE(f.module.TargetText.data(), box);
    // The document behind was not touched.
    QCOMPARE(f.children().constFirst()->widget()->findChild<DocumentTextEdit*>()->toPlainText(),
             page);
}

void TestColor::closeColorMixer()
{
    MainFixture f;
    tools::CloseColorMixer(*f.main); // none open: nothing happens
    QCOMPARE(f.children().size(), 1);
    frmColor* mixer = openMixer(f);
    QPointer<QMdiSubWindow> sub = childOf(mixer);
    tools::CloseColorMixer(*f.main);
    QTRY_VERIFY(!sub);
    QCOMPARE(f.children().size(), 1);
}

QUILLMERE_TEST_MAIN(TestColor)
#include "tst_color.moc"
