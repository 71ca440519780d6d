// Game code asking for a kit-private header by its path in the kit: must not compile.
#include "core/internal.h"

int probe() {
    return 0;
}
