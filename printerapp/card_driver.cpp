/*
 * The PAPPL driver callback for the one Orvane driver. CardDriver fills PAPPL's driver data with
 * the raster callbacks, the printer's capabilities at 300 dpi and the card list from CardMedia. It
 * also declares four vendor attributes, the ribbon and the three tracks. The ribbon's default is
 * read from the spooler printer whose name is the resource part of the device URI, so each printer
 * offers its own stored ribbon. CardDriver is handed to PAPPL through
 * papplSystemSetPrinterDrivers.
 */
#include "printerapp/card_driver.h"

#include <cstring>
#include <string>

#include "common/protocol/ribbons.h"
#include "printerapp/card_media.h"
#include "printerapp/card_printing.h"
#include "printerapp/printer_status.h"
#include "printerapp/stored_ribbon.h"

namespace printerapp {
namespace {

// Every card becomes a media size, so CardMedia must be non-empty and fit PAPPL's media array.
// Margins and the default and loaded medium come from the first card, and there is one source
// ("main") and one type.
void SetMedia(pappl_pr_driver_data_t* data) {
  const auto& cards = CardMedia();
  data->num_media = static_cast<int>(cards.size());
  for (std::size_t i = 0; i < cards.size(); ++i) data->media[i] = cards[i].pwg_name;
  data->left_right = cards[0].margin;
  data->bottom_top = cards[0].margin;
  data->num_source = 1;
  data->source[0] = "main";
  data->media_default = MediaCol(cards[0]);
  data->media_ready[0] = data->media_default;
  data->num_type = 1;
  data->type[0] = "stationery";
}

// The ribbon of the spooler printer's stored settings (the list position),
// 0 when they cannot be read.
int StoredRibbon(const char* device_uri) {
  // Fixed buffers for httpSeparateURI; a URI part that does not fit fails the split, and then the
  // first ribbon (0) is used.
  char scheme[32], user[64], host[256], resource[1024];
  int port = 0;
  if (httpSeparateURI(HTTP_URI_CODING_ALL, device_uri, scheme, sizeof scheme, user, sizeof user,
                      host, sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK)
    return 0;
  // The resource starts with '/', so skipping one character leaves the printer name, e.g. "/Desk"
  // gives "Desk". When no stored ribbon is found, the result is 0.
  return printerapp::StoredRibbon(resource + 1).value_or(0);
}

// The ribbons as keywords, the default the printer's own; the tracks as text.
ipp_t* VendorAttributes(int default_ribbon) {
  ipp_t* attrs = ippNew();
  const auto ribbons = common::ribbons::kRibbons;
  const char* names[common::ribbons::kRibbonCount];
  // The keyword list points into the ribbon table's short names; no strings are copied here.
  for (std::int32_t i = 0; i < common::ribbons::kRibbonCount; ++i)
    names[i] = ribbons[i].shortName.data();
  ippAddStrings(attrs, IPP_TAG_PRINTER, IPP_CONST_TAG(IPP_TAG_KEYWORD),
                (std::string(kRibbonAttribute) + "-supported").c_str(),
                common::ribbons::kRibbonCount, nullptr, names);
  // default_ribbon indexes the same list, so it must lie in [0, kRibbonCount), as StoredRibbon's
  // list position does.
  ippAddString(attrs, IPP_TAG_PRINTER, IPP_CONST_TAG(IPP_TAG_KEYWORD), kRibbonDefault, nullptr,
               names[default_ribbon]);
  // Each track attribute gets a "<name>-supported" integer of 127.
  for (const char* track : kTrackAttributes) {
    ippAddInteger(attrs, IPP_TAG_PRINTER, IPP_TAG_INTEGER,
                  (std::string(track) + "-supported").c_str(), 127);
  }
  return attrs;
}

}  // namespace

bool CardDriver(pappl_system_t*, const char* driver_name, const char* device_uri, const char*,
                pappl_pr_driver_data_t* data, ipp_t** attrs, void*) {
  // Any other driver name is refused, leaving the data untouched.
  if (std::strcmp(driver_name, kDriverName) != 0) return false;
  // Copies at most size-1 bytes, so the last byte of make_and_model is never written here.
  std::strncpy(data->make_and_model, kDriverDescription, sizeof data->make_and_model - 1);
  data->format = kCardFormat;
  data->printfile_cb = RefuseCardStream;
  data->rstartjob_cb = StartRasterJob;
  data->rstartpage_cb = StartRasterPage;
  data->rwriteline_cb = WriteRasterLine;
  data->rendpage_cb = EndRasterPage;
  data->rendjob_cb = EndRasterJob;
  data->status_cb = UpdatePrinterStatus;
  data->ppm = 2;
  // The printer is offered for documents and photos, in auto or monochrome colour with monochrome
  // as the default.
  data->kind = PAPPL_KIND_DOCUMENT | PAPPL_KIND_PHOTO;
  data->has_supplies = true;
  data->color_supported = PAPPL_COLOR_MODE_AUTO | PAPPL_COLOR_MODE_MONOCHROME;
  data->color_default = PAPPL_COLOR_MODE_MONOCHROME;
  data->content_default = PAPPL_CONTENT_AUTO;
  data->quality_default = IPP_QUALITY_NORMAL;
  data->scaling_default = PAPPL_SCALING_AUTO;
  data->raster_types = PAPPL_PWG_RASTER_TYPE_SGRAY_8 | PAPPL_PWG_RASTER_TYPE_SRGB_8;
  data->force_raster_type = PAPPL_PWG_RASTER_TYPE_NONE;
  data->duplex = PAPPL_DUPLEX_NORMAL;
  // Only one-sided and long-edge two-sided printing are offered; CardDocument treats anything but
  // one-sided as a front/back pair.
  data->sides_supported = PAPPL_SIDES_ONE_SIDED | PAPPL_SIDES_TWO_SIDED_LONG_EDGE;
  data->sides_default = PAPPL_SIDES_ONE_SIDED;
  data->orient_default = IPP_ORIENT_PORTRAIT;
  data->num_resolution = 1;
  data->x_resolution[0] = data->y_resolution[0] = 300;
  data->x_default = data->y_default = 300;
  SetMedia(data);
  // Four vendor attributes, the ribbon then the three tracks, in the same order as the attributes
  // VendorAttributes describes.
  data->num_vendor = 4;
  data->vendor[0] = kRibbonAttribute;
  for (int t = 0; t < 3; ++t) data->vendor[1 + t] = kTrackAttributes[t];
  *attrs = VendorAttributes(StoredRibbon(device_uri));
  return true;
}

}  // namespace printerapp
