// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace frame
{
class MainFrame;
}

// The About box: a fixed-size modal dialog, made afresh for each showing.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner);

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;

public slots:
    void cmdOK_Click();
    void cmdSysInfo_Click();

private:
    void Form_Load();
};

// "Version 1.0.0": the program's version numbers as the build defines them.
QString VersionLine();

// Starts the first desktop system-information program found on PATH, or says that there is
// none. `owner` owns the message.
void StartSysInfo(QWidget* owner);

// The About command: the dialog, modal and owned by the main window.
void ShowAbout(frame::MainFrame& frame);
