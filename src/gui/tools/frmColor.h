// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace frame
{
class MainFrame;
}

// The colour mixer, a child window of the main window: three sliders make a colour code, shown
// on the mixed colour in the code box txtText, which is a text area like a document's.
class frmColor : public QWidget
{
    Q_OBJECT
public:
    explicit frmColor(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QSlider* Slider1 = nullptr;
    QLabel* Label2 = nullptr;
    QSlider* Slider2 = nullptr;
    QLabel* Label3 = nullptr;
    QSlider* Slider3 = nullptr;
    QLineEdit* txtText = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Each slider's value at its last change, in decimal and as two uppercase hex digits.
    QString RedValue;
    QString GreenValue;
    QString BlueValue;
    QString RedHex;
    QString GreenHex;
    QString BlueHex;

public slots:
    void Slider1_Change();
    void Slider2_Change();
    void Slider3_Change();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    void Form_Load();
    // Stores the slider's value in the channel's two fields, then rebuilds code and colour
    // from the fields, so the other two channels come from their fields, not their sliders.
    void channelChange(const QSlider* slider, QString& value, QString& hex);
    void closeWindow();
};

namespace tools
{

inline const QString ColorCaption = QStringLiteral("色の調合");

// The colour-mixer command: opens the mixer, or brings the open one forward unchanged.
void ColorCommand(frame::MainFrame& main);

// Closes an open colour mixer, discarding its state; nothing when none is open.
void CloseColorMixer(frame::MainFrame& main);

} // namespace tools
