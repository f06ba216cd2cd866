// Downward: the converter sees every stage below it. Compiles.
#include "classic/pass.h"
#include "console/driver.h"
#include "documents/report.h"
#include "encode/encode.h"
#include "maps/light_map.h"
#include "platform/files.h"
