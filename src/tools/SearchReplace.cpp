#include "tools/SearchReplace.h"
