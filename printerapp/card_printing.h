// A PAPPL job printed through the package's own path: the settings come
// from the job's attributes on top of the printer's stored settings, each
// page is drawn through the engine into the rendering driver, and the card
// is spooled for the despooler, the language monitor and the port. The job
// ends when the spooled job has left the queue.
#pragma once

#include <pappl/pappl.h>

namespace printerapp {

// The MIME filter for PDF, PNG and JPEG documents.
bool PrintDocument(pappl_job_t* job, pappl_device_t* device, void* context);

// PWG and Apple raster arrive line by line.
bool StartRasterJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);
bool StartRasterPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
                     unsigned page);
bool WriteRasterLine(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
                     unsigned y, const unsigned char* line);
bool EndRasterPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
                   unsigned page);
bool EndRasterJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);

// Documents in the card stream's own format never reach the printer.
bool RefuseCardStream(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);

}  // namespace printerapp
