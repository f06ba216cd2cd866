// A calendar date and time of day, as the clock gives it and the file headers
// record it.
#pragma once

namespace orbicand {

struct LocalDateTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;   // 0..23
  int minute = 0;
  int second = 0;
};

}  // namespace orbicand
