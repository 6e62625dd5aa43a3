// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/ToolBar.h"

#include "gui/app/FlowLayout.h"
#include "gui/app/MenuTable.h"
#include "gui/platform/Pictures.h"
#include "gui/platform/Twips.h"

#include <QToolButton>

ToolBar::ToolBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tbToolBar"));
    auto* layout = new FlowLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    const QSize buttonSize = platform::twipsToPixelsSize(495, 525);
    QFont captionFont = font();
    captionFont.setPixelSize(11);
    for (const ToolButtonEntry& entry : ToolbarTable()) {
        const QString key = QString::fromUtf8(entry.key);
        if (key.isEmpty()) {
            auto* gap = new QWidget(this);
            gap->setFixedSize(8, buttonSize.height());
            layout->addWidget(gap);
            continue;
        }
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("tb") + key);
        button->setProperty("key", key);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(platform::Picture(QString::fromUtf8(entry.picture)));
        button->setIconSize(QSize(16, 16));
        button->setText(QString::fromUtf8(entry.caption));
        button->setToolTip(QString::fromUtf8(entry.tooltip));
        button->setFont(captionFont);
        button->setAutoRaise(true);
        button->setFixedSize(buttonSize);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, key] { emit ButtonClick(key); });
        layout->addWidget(button);
    }
}

QToolButton* ToolBar::button(const QString& key) const
{
    for (QToolButton* b : buttons()) {
        if (b->property("key").toString() == key)
            return b;
    }
    return nullptr;
}

QList<QToolButton*> ToolBar::buttons() const
{
    return findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
}
