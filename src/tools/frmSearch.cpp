#include "tools/frmSearch.h"

namespace tools {

void SearchCommand(frmMain&) {}

} // namespace tools
