// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// The live preview's HTTP server (GNU libmicrohttpd) on 127.0.0.1, on threads of its own:
// whatever a request needs it finds in what the window's thread handed it (each page's folder,
// name and the unsaved text of the open documents), never in a widget. It takes connections
// of this user's programs only, a bounded number of them, and closes idle and slow ones; it
// sends files by their descriptor. The rules of what it answers are preview::Decide's.
class PreviewServer
{
public:
    // The unsaved text of an open document, as Save would write it.
    struct Text {
        QByteArray bytes;
        QByteArray charset; // "Shift_JIS", "UTF-8", "EUC-JP"
        QString title;      // the page's <title>, for the browser's tab
    };

    // Well below the usual 1,024 descriptors: the editor keeps enough to save and recover.
    static constexpr unsigned MaxConnections = 48;
    // An idle connection, or one whose request is not whole by then, is closed.
    static constexpr int IdleSeconds = 10;
    static constexpr int HeaderSeconds = 10;
    // Request line and headers together.
    static constexpr size_t ConnectionMemory = 32 * 1024;

    PreviewServer();
    ~PreviewServer(); // stops the server, ending every answer under way

    // False when it cannot listen.
    bool start();
    quint16 port() const;

    // A page to preview: its id (unique for the server's life), its folder (canonical, empty
    // for a page never saved), the name its address gives it, its canonical path (empty for a
    // page never saved) and the key under which setText gives its text. The host name of its
    // origin comes back.
    QByteArray addSite(int id, const QString& folder, const QString& name, const QString& page,
                       const QString& textKey);
    // A new one-time key that the site's login takes; the last one given is the only valid one.
    QByteArray newLoginKey(int id);
    // The page's document is closed: its shells are told so; nothing of it is served any more.
    void closeSite(int id);

    // The text of an open document under its key (its canonical path, or the key a page never
    // saved was added with). The pages whose text or folder it is are told of the change.
    void setText(const QString& key, const Text& text);
    void dropText(const QString& key);

    struct State;

private:
    std::unique_ptr<State> m_state;
};
