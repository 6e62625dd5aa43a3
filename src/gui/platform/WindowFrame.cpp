// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/platform/WindowFrame.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace platform
{

std::optional<QMargins> frameExtents(const QWidget* window)
{
#if QT_CONFIG(xcb)
    // Only the xcb platform has a window manager; offscreen may answer the interface too.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->windowHandle())
        return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const auto freeReply = [](void* reply) { std::free(reply); };

    static const char name[] = "_NET_FRAME_EXTENTS";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(freeReply)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name),
                              nullptr),
        freeReply);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return std::nullopt;

    const auto id = static_cast<xcb_window_t>(window->winId());
    std::unique_ptr<xcb_get_property_reply_t, decltype(freeReply)> property(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, id, atom->atom, XCB_ATOM_CARDINAL, 0, 4),
            nullptr),
        freeReply);
    if (!property || property->format != 32 || property->type != XCB_ATOM_CARDINAL ||
        xcb_get_property_value_length(property.get()) != 4 * 4)
        return std::nullopt;
    quint32 v[4]; // left, right, top, bottom
    std::memcpy(v, xcb_get_property_value(property.get()), sizeof v);
    const qreal ratio = window->devicePixelRatioF();
    const auto logical = [ratio](quint32 pixels) { return qRound(pixels / ratio); };
    return QMargins(logical(v[0]), logical(v[2]), logical(v[1]), logical(v[3]));
#else
    Q_UNUSED(window);
    return std::nullopt;
#endif
}

QRect fittedInto(QRect outer, const QRect& area)
{
    outer.setSize(outer.size().boundedTo(area.size()));
    outer.moveLeft(std::clamp(outer.left(), area.left(), area.right() + 1 - outer.width()));
    outer.moveTop(std::clamp(outer.top(), area.top(), area.bottom() + 1 - outer.height()));
    return outer;
}

} // namespace platform
