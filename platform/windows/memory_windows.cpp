// Memory on Windows: taken a page at a time as it is first written; nothing is done ahead.
#include "backend.h"

namespace kit::backend {

void prepare_memory(void*, size_t) {}

}  // namespace kit::backend
