// The PAPPL driver of the Orvane card printer: what the printer takes (the
// two cards, one or two sides, 300 dpi, the ribbons, magnetic tracks) and the
// callbacks that hand each page to the engine and the rendering driver.
#pragma once

#include <pappl/pappl.h>

namespace printerapp {

inline constexpr char kDriverName[] = "orvane_card";
inline constexpr char kDriverDescription[] = "Orvane ID card printer";
// The format the driver says it prints; PDF, PNG and JPEG are drawn into it
// by our filter, and documents sent in it are refused (card streams come
// only from the rendering driver).
inline constexpr char kCardFormat[] = "application/vnd.orvane-card";

// Vendor job attributes.
inline constexpr char kRibbonAttribute[] = "orvane-ribbon";
inline constexpr char kRibbonDefault[] = "orvane-ribbon-default";
inline constexpr const char* kTrackAttributes[3] = {"orvane-track1", "orvane-track2",
                                                    "orvane-track3"};

bool CardDriver(pappl_system_t* system, const char* driver_name, const char* device_uri,
                const char* device_id, pappl_pr_driver_data_t* data, ipp_t** attrs, void* context);

}  // namespace printerapp
