/*
 * Reads the local wall-clock time as calendar fields, to the second.
 */
#include <windows.h>

#include "platform/clock.h"

namespace orbicand {

LocalDateTime ReadLocalClock() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return LocalDateTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

}  // namespace orbicand
