// Game code reaching a kit-private header past the include paths: must not compile either.
#include "../../../platform/backend.h"

int probe() {
    return 0;
}
