/*
 * Prints a job along two paths that end in one CardDocument. PrintDocument opens a PDF, PNG or
 * JPEG file itself, page by page. The raster callbacks gather PWG or Apple raster line by line
 * into a whole-page buffer, turn it into an image and hand it over when each page ends. The raster
 * path keeps its state in a RasterJob stored as the job's data. StartRasterJob creates it, and
 * EndRaster deletes it on any failure or at the job's end; after that, the other callbacks find
 * null and return false. Documents in the card-stream format are refused outright.
 */
#include "printerapp/card_printing.h"

#include <cstring>
#include <memory>
#include <vector>

#include "printerapp/card_document.h"

namespace printerapp {
namespace {

using platform::gdi::ImageSource;

// The job's raster pages as they arrive.
struct RasterJob {
  std::unique_ptr<CardDocument> doc;
  // One whole page, filled by WriteRasterLine, in rows of width × channels bytes.
  std::vector<std::uint8_t> pixels;
  int width = 0, height = 0, channels = 0;
};

RasterJob* RasterOf(pappl_job_t* job) { return static_cast<RasterJob*>(papplJobGetData(job)); }

void EndRaster(pappl_job_t* job) {
  // Takes the job's data back into a unique_ptr so it is deleted on return. Clearing the job's
  // data keeps later callbacks from reaching the freed object.
  std::unique_ptr<RasterJob> owned(RasterOf(job));
  papplJobSetData(job, nullptr);
}

}  // namespace

bool PrintDocument(pappl_job_t* job, pappl_device_t*, void*) {
  const char* path = papplJobGetFilename(job);
  std::string error;
  // PDF pages come one by one; a picture is one page.
  std::unique_ptr<ImageSource> first = ImageSource::Open(path, 0, &error);
  if (!first) {
    papplJobSetMessage(job, "%s", error.c_str());
    return false;
  }
  pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 1, false);
  std::unique_ptr<CardDocument> doc = CardDocument::Start(job, options);
  papplJobDeletePrintOptions(options);
  // Page 0 is printed before the format is checked, so a picture prints its one page and the loop
  // below never runs.
  if (!doc || !doc->Page(*first)) return false;
  const bool pdf = std::strcmp(papplJobGetFormat(job), "application/pdf") == 0;
  for (int page = 1; pdf && !papplJobIsCanceled(job); ++page) {
    std::unique_ptr<ImageSource> next = ImageSource::Open(path, page, &error);
    if (!next) {
      // A PDF ends when opening the next page fails with "has no page". Any other failure ends the
      // job with that error as its message.
      if (error.find("has no page") != std::string::npos) break;
      papplJobSetMessage(job, "%s", error.c_str());
      return false;
    }
    if (!doc->Page(*next)) return false;
  }
  return doc->Finish();
}

bool StartRasterJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*) {
  auto raster = std::make_unique<RasterJob>();
  raster->doc = CardDocument::Start(job, options);
  if (!raster->doc) return false;
  papplJobSetData(job, raster.release());
  return true;
}

bool StartRasterPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*, unsigned) {
  RasterJob* raster = RasterOf(job);
  if (!raster) return false;
  const auto& header = options->header;
  // Only 8 bits per colour is taken: 24 bits per pixel gives 3 channels and 8 gives 1. Any other
  // depth gives 0 channels and the page is refused.
  const int channels = header.cupsBitsPerPixel == 24 ? 3 : header.cupsBitsPerPixel == 8 ? 1 : 0;
  if (channels == 0 || header.cupsBitsPerColor != 8) {
    papplJobSetMessage(job, "raster with %u bits per pixel is not printed",
                       header.cupsBitsPerPixel);
    EndRaster(job);
    return false;
  }
  // Both sides must be non-zero and at most kMaxRasterSide, which bounds the page buffer allocated
  // below.
  if (header.cupsWidth == 0 || header.cupsHeight == 0 || header.cupsWidth > kMaxRasterSide ||
      header.cupsHeight > kMaxRasterSide) {
    papplJobSetMessage(job, "a raster page of %u x %u pixels is not printed", header.cupsWidth,
                       header.cupsHeight);
    EndRaster(job);
    return false;
  }
  raster->width = static_cast<int>(header.cupsWidth);
  raster->height = static_cast<int>(header.cupsHeight);
  raster->channels = channels;
  // Lines that never arrive keep 0xFF in every byte. For example, a 640 × 1016 page with 3
  // channels takes 640·1016·3 = 1,950,720 bytes.
  raster->pixels.assign(std::size_t(raster->width) * raster->height * channels, 0xFF);
  return true;
}

bool WriteRasterLine(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned y,
                     const unsigned char* line) {
  RasterJob* raster = RasterOf(job);
  if (!raster) return false;
  // A line past the page's height would write beyond the buffer, so it ends the raster job
  // instead. Since y is unsigned, there is no negative case.
  if (y >= static_cast<unsigned>(raster->height)) {
    EndRaster(job);
    return false;
  }
  const std::size_t row = std::size_t(raster->width) * raster->channels;
  // Each line is copied whole at offset row × y, taking row bytes from line.
  std::memcpy(raster->pixels.data() + row * y, line, row);
  return true;
}

bool EndRasterPage(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned) {
  RasterJob* raster = RasterOf(job);
  if (!raster) return false;
  std::string error;
  auto image = ImageSource::FromPixels(raster->width, raster->height, raster->channels,
                                       raster->pixels, &error);
  if (!image) papplJobSetMessage(job, "%s", error.c_str());
  if (image && raster->doc->Page(*image)) return true;
  EndRaster(job);  // the job ends here, whether or not PAPPL ends the raster job
  return false;
}

bool EndRasterJob(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*) {
  RasterJob* raster = RasterOf(job);
  // A job whose data is already gone counts as failed. EndRaster still runs either way, so the
  // RasterJob is always freed here.
  const bool done = raster && raster->doc->Finish();
  EndRaster(job);
  return done;
}

bool RefuseCardStream(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*) {
  papplJobSetMessage(job,
                     "card streams are made by the printer's own driver, not taken as documents");
  return false;
}

}  // namespace printerapp
