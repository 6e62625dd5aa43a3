// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/FileDrop.h"

#include "core/platform/Files.h"
#include "gui/documents/FileCommands.h"
#include "gui/frame/MainFrame.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace
{

class FileDropFilter : public QObject
{
public:
    FileDropFilter(frame::MainFrame& main, QWidget* mainWindow)
        : QObject(mainWindow), m_main(main), m_window(mainWindow)
    {
    }

protected:
    // Ahead of the widget under the cursor, so that a text area does not take the list as text.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != m_window)
            return false;
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = DroppedFiles(*drop->mimeData());
        if (files.isEmpty())
            return false;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // Opened once the drop is answered: a message about a file (too large) must not hold
        // the program the files came from in its drag until the box is closed.
        if (type == QEvent::Drop) {
            QMetaObject::invokeMethod(
                this, [this, files] { documents::OpenFiles(m_main, files); }, Qt::QueuedConnection);
        }
        return true;
    }

private:
    frame::MainFrame& m_main;
    QWidget* m_window;
};

} // namespace

QStringList DroppedFiles(const QMimeData& data)
{
    QStringList files;
    if (!data.hasUrls())
        return files;
    for (const QUrl& url : data.urls()) {
        if (url.scheme() != QLatin1String("file"))
            continue;
        const QString host = url.host();
        if (!host.isEmpty() && host != QLatin1String("localhost"))
            continue;
        // The path's own bytes: QUrl::toLocalFile would make bytes that are not UTF-8 U+FFFD.
        const QByteArray path =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (path.startsWith('/'))
            files << platform::DecodeFileName(path);
    }
    return files;
}

void AcceptFileDrops(frame::MainFrame& main, QWidget* mainWindow)
{
    // The widget under the cursor gets a drag only if it or a parent accepts drops.
    mainWindow->setAcceptDrops(true);
    qApp->installEventFilter(new FileDropFilter(main, mainWindow));
}
