// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/platform/Dialogs.h"

#include "core/platform/AppTitle.h"
#include "core/platform/LineEnds.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QTimer>
#include <QTreeView>

namespace platform
{

namespace
{

// The program's texts break lines with CR LF; a message box wants LF.
class QtDialogHost final : public DialogHost
{
public:
    void message(QWidget* owner, const QString& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, AppTitle, crLfToLf(text), QMessageBox::Ok, owner);
        box.exec();
    }

    Answer question(QWidget* owner, const QString& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, AppTitle, crLfToLf(text),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return Answer::Cancel;
        }
    }

    Answer questionYesNo(QWidget* owner, const QString& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, AppTitle, crLfToLf(text),
                        QMessageBox::Yes | QMessageBox::No, owner);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }

    std::optional<QString> fileDialog(QWidget* owner, const FileDialogRequest& request) override
    {
        QFileDialog dialog(owner);
        const bool save = request.kind == FileDialogKind::Save;
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (request.kind == FileDialogKind::Folder) {
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly, true);
        }
        dialog.setOption(QFileDialog::HideNameFilterDetails, true);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        dialog.setNameFilter(request.nameFilter);
        dialog.setDefaultSuffix(request.defaultSuffix);
        dialog.setIconProvider(&m_icons);
        // Wide enough, and the date column given the rest, so that dates are not cut short.
        dialog.resize(860, 480);
        if (auto* details = dialog.findChild<QTreeView*>())
            details->header()->setStretchLastSection(true);
        if (!request.initialPath.isEmpty()) {
            const QFileInfo initial(request.initialPath);
            if (initial.isDir()) {
                dialog.setDirectory(initial.absoluteFilePath());
            } else if (initial.absoluteDir().exists()) {
                dialog.setDirectory(initial.absolutePath());
                dialog.selectFile(initial.fileName());
            }
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }

    int modal(QDialog& dialog) override { return dialog.exec(); }

private:
    NameOnlyIconProvider m_icons;
};

QtDialogHost& qtHost()
{
    static QtDialogHost host;
    return host;
}

DialogHost* installed = nullptr;

} // namespace

QMimeType NameOnlyIconProvider::typeOfName(const QFileInfo& info) const
{
    const QList<QMimeType> types = m_types.mimeTypesForFileName(info.fileName());
    return types.isEmpty() ? m_types.mimeTypeForName(QStringLiteral("application/octet-stream"))
                           : types.constFirst();
}

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const
{
    // Folders, drives and links are told by their status, never by their contents.
    if (!info.isFile())
        return QFileIconProvider::icon(info);
    const QIcon themed = QIcon::fromTheme(typeOfName(info).iconName());
    return themed.isNull() ? icon(QAbstractFileIconProvider::File) : themed;
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const
{
    if (!info.isFile())
        return QFileIconProvider::type(info);
    const QMimeType type = typeOfName(info);
    return type.comment().isEmpty() ? type.name() : type.comment();
}

DialogHost& dialogHost()
{
    return installed ? *installed : qtHost();
}

void setDialogHost(DialogHost* host)
{
    installed = host;
}

void MsgBox(QWidget* owner, const QString& text)
{
    const ModalScope open;
    dialogHost().message(owner, text);
}

Answer AskYesNoCancel(QWidget* owner, const QString& text)
{
    const ModalScope open;
    return dialogHost().question(owner, text);
}

Answer AskYesNo(QWidget* owner, const QString& text)
{
    const ModalScope open;
    return dialogHost().questionYesNo(owner, text);
}

int ShowModal(QDialog& dialog)
{
    const ModalScope open;
    return dialogHost().modal(dialog);
}

namespace
{
int g_modalsOpen = 0;
struct Waiting {
    QPointer<QObject> context;
    std::function<void()> then;
};
QList<Waiting>& waiting()
{
    static QList<Waiting> list;
    return list;
}
// Queued, so that the dialog that closed is gone before anything runs.
void runWaitingSoon()
{
    QTimer::singleShot(0, qApp, [] {
        while (!ModalOpen() && !waiting().isEmpty()) {
            const Waiting next = waiting().takeFirst();
            if (next.context)
                next.then();
        }
    });
}
} // namespace

ModalScope::ModalScope()
{
    ++g_modalsOpen;
}

ModalScope::~ModalScope()
{
    if (--g_modalsOpen == 0 && !waiting().isEmpty())
        runWaitingSoon();
}

bool ModalOpen()
{
    return g_modalsOpen > 0;
}

void WhenNoModalOpen(QObject* context, std::function<void()> then)
{
    waiting().append({context, std::move(then)});
    if (!ModalOpen())
        runWaitingSoon();
}

} // namespace platform
