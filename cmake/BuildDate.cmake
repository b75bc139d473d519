# The build date that the version string carries, as year.month.day.
# string(TIMESTAMP) honours SOURCE_DATE_EPOCH, so a build can be reproduced.
string(TIMESTAMP VOKRI_BUILD_DATE "%Y.%m.%d" UTC)
set(VOKRI_BUILD_INFO_SOURCE ${CMAKE_BINARY_DIR}/generated/build_info.cpp)
configure_file(${CMAKE_SOURCE_DIR}/cmake/build_info.cpp.in ${VOKRI_BUILD_INFO_SOURCE} @ONLY)
