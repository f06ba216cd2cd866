// The local clock.
#pragma once

#include "common/calendar.h"

namespace orbicand {

// The local calendar date and time of day, now.
LocalDateTime ReadLocalClock();

}  // namespace orbicand
