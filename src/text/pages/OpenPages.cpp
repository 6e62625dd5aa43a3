// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/pages/OpenPages.h"

#include "text/pages/PageModel.h"

namespace pages
{

void OpenPages::add(PageModel* page)
{
    if (!page || m_pages.contains(page))
        return;
    m_pages.append(page);
    connect(page, &QObject::destroyed, this, [this, page] { m_pages.removeOne(page); });
    emit pageAdded(page);
}

} // namespace pages
