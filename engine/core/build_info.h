// build_info.h -- facts about this build, filled in at configure time.
#pragma once

// The build date as year.month.day ("2012.08.13"); honours SOURCE_DATE_EPOCH.
extern const char* const ZENT_BUILD_DATE;
