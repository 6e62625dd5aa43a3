// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct Module1;

namespace markup
{

struct TagEntry;

// A tag command: redirect from the Table Maker, then wrap or replace the selection of the
// active text area; nothing when there is none.
void RunTagCommand(Module1& module, const TagEntry& tag);

} // namespace markup
