// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/KeyFilters.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

MenuShortcutFilter::MenuShortcutFilter(QWidget* mainWindow, QSet<QKeyCombination> bound)
    : QObject(mainWindow), m_main(mainWindow), m_bound(std::move(bound))
{
}

bool MenuShortcutFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != m_main)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeyCombination combination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
    if (!m_bound.contains(combination))
        return false;
    event->ignore();
    return true;
}

CommandKeyFilter::CommandKeyFilter(QWidget* mainWindow) : QObject(mainWindow), m_main(mainWindow) {}

bool CommandKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != m_main)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers();
    if (key->text().isEmpty() || !(mods & (Qt::AltModifier | Qt::ControlModifier)) ||
        (mods & Qt::GroupSwitchModifier))
        return false;
    QKeyEvent textless(key->type(), key->key(), mods, key->nativeScanCode(),
                       key->nativeVirtualKey(), key->nativeModifiers(), QString(),
                       key->isAutoRepeat(), key->count(), key->device());
    QCoreApplication::sendEvent(widget, &textless);
    event->setAccepted(textless.isAccepted());
    return true;
}
