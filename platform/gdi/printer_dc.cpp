/*
 * Drives one printer through the spooler and its rendering driver. Create opens the printer, finds
 * and loads the driver library, and enables a device with the caller's settings or the printer's
 * default settings. Calls must nest as StartDoc, then StartPage/EndPage pairs, then EndDoc, and
 * in_doc_ and in_page_ track where the caller is. Each of these calls pairs a spooler call with
 * the driver's optional hook, and drawing goes through a canvas on the driver's surface.
 */
#include "platform/gdi/printer_dc.h"

#include <cmath>
#include <vector>

#include "platform/base/byte_order.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/gdi/surface_canvas.h"
#include "platform/spooler/spooler.h"

namespace platform::gdi {
namespace {

// The printer's rendering driver file and user-interface module, from its
// level-2 driver information.
bool DriverFiles(HANDLE printer, std::string* path, std::string* ui_module) {
  // The first call, with an empty buffer, only learns the size; a size smaller than the fixed
  // record means the call failed.
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_2W)) {
    // Callers read the last error when this returns false, so one is supplied when the query left
    // none.
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return false;
  }
  // Whole 64-bit words keep the record 8-byte aligned; for example, 1001 bytes round up to 126
  // words.
  std::vector<std::uint64_t> buffer((needed + 7) / 8);  // aligned for the record
  auto* bytes = reinterpret_cast<BYTE*>(buffer.data());
  if (!GetPrinterDriverW(printer, nullptr, 2, bytes, needed, &needed)) return false;
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(bytes);
  if (!info->pDriverPath || !*info->pDriverPath) return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
  *path = ToUtf8(info->pDriverPath);
  *ui_module = ToUtf8(info->pConfigFile);
  return true;
}

}  // namespace

// The settings record is copied out because it lives inside the temporary answer buffer.
std::vector<std::uint8_t> PrinterDefaultSettings(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return {};
  std::vector<std::uint64_t> buffer((needed + 7) / 8);
  auto* bytes = reinterpret_cast<BYTE*>(buffer.data());
  if (!GetPrinterW(printer, 2, bytes, needed, &needed)) return {};
  const auto* dm = reinterpret_cast<const std::uint8_t*>(
      reinterpret_cast<const PRINTER_INFO_2W*>(bytes)->pDevMode);
  // The record must start inside the answer and leave room for its size field before DevmodeSize
  // reads it.
  if (!dm || dm < bytes || dm >= bytes + needed ||
      static_cast<std::size_t>(bytes + needed - dm) < kDevmodeWSizeOffset + 4) {
    return {};
  }
  const std::size_t size = DevmodeSize(reinterpret_cast<const DEVMODEW*>(dm));
  if (size > static_cast<std::size_t>(bytes + needed - dm)) return {};
  return {dm, dm + size};
}

std::unique_ptr<PrinterDC> PrinterDC::Create(const std::u16string& printer_name,
                                             const DEVMODEW* settings, DocumentEventsFor events) {
  // Any early null return destroys dc, and its destructor closes the printer opened here.
  auto dc = std::make_unique<PrinterDC>(Key{});
  dc->name_ = printer_name;
  if (!OpenPrinterW(printer_name.c_str(), &dc->printer_, nullptr)) {
    dc->printer_ = nullptr;
    return nullptr;
  }
  std::string path, ui_module;
  if (!DriverFiles(dc->printer_, &path, &ui_module)) return nullptr;
  dc->driver_ = DriverLibrary::Load(path);
  if (!dc->driver_) return nullptr;
  // Without a record of its own the application gets the printer's defaults.
  std::vector<std::uint8_t> defaults;
  if (!settings) defaults = PrinterDefaultSettings(dc->printer_);
  // defaults outlives the Enable call below, so this pointer into it stays valid; empty defaults
  // leave settings null.
  if (!defaults.empty()) settings = reinterpret_cast<const DEVMODEW*>(defaults.data());
  dc->device_ = DriverDevice::Enable(dc->driver_, dc->printer_, dc->name_, settings);
  if (!dc->device_) return nullptr;
  if (events == DocumentEventsFor::kUser) dc->events_ = DocumentEvents::Load(ui_module);
  return dc;
}

std::unique_ptr<PrinterDC> PrinterDC::Create(const std::u16string& printer_name,
                                             std::span<const std::uint8_t> settings,
                                             DocumentEventsFor events) {
  const auto* record = reinterpret_cast<const DEVMODEW*>(settings.data());
  // The size field must be readable before DevmodeSize reads it, and the size it gives must fit
  // within the bytes.
  if (settings.size() < kDevmodeWSizeOffset + 4 || DevmodeSize(record) > settings.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Create(printer_name, record, events);
}

PrinterDC::~PrinterDC() {
  // Saving and restoring the last error keeps a failed call's error visible after the context is
  // destroyed.
  const DWORD error = GetLastError();
  if (in_doc_) AbortPrinter(printer_);
  device_.reset();
  driver_.reset();
  if (printer_) ClosePrinter(printer_);
  SetLastError(error);
}

double PrinterDC::PointsToPixels(double points) const {
  // 300 dpi is used when the driver reports none; 12 points at 600 dpi is 12 * 600 / 72 = 100
  // pixels.
  const ULONG dpi = Caps().ulLogPixelsY ? Caps().ulLogPixelsY : 300;
  return points * dpi / 72.0;
}

BOOL PrinterDC::StartDoc(const std::u16string& doc_name, const std::u16string& output_file) {
  if (in_doc_) return Fail(ERROR_INVALID_PARAMETER);
  auto start = device_->driver().Get<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
  // The name is kept as a member because the driver receives this pointer and Reset passes it
  // again.
  doc_name_ = doc_name;
  std::u16string output = output_file;
  std::u16string datatype = u"RAW";
  DOC_INFO_1W info{doc_name_.data(), output.empty() ? nullptr : output.data(), datatype.data()};
  job_ = StartDocPrinterW(printer_, 1, reinterpret_cast<BYTE*>(&info));
  if (job_ == 0) return FALSE;
  // If the driver refuses the document, the job is aborted and in_doc_ stays false.
  if (start && !start(device_->surface(), doc_name_.data(), job_)) {
    const DWORD error = GetLastError();
    AbortPrinter(printer_);
    return Fail(error);
  }
  in_doc_ = true;
  if (events_) events_->StartDocPost(printer_, this);
  return TRUE;
}

BOOL PrinterDC::EndDoc() {
  if (!in_doc_ || in_page_) return Fail(ERROR_INVALID_PARAMETER);
  // in_doc_ is cleared first, so after a driver failure here the destructor does not abort the job
  // a second time.
  in_doc_ = false;
  auto end = device_->driver().Get<PFN_DrvEndDoc>(INDEX_DrvEndDoc);
  if (end && !end(device_->surface(), 0)) {
    // A card the driver could not finish must not reach the printer half-made.
    const DWORD error = GetLastError();
    AbortPrinter(printer_);
    return Fail(error);
  }
  return EndDocPrinter(printer_);
}

// The spooler counts the job's pages; the driver's own page calls come
// inside them.
BOOL PrinterDC::StartPage() {
  if (!in_doc_ || in_page_) return Fail(ERROR_INVALID_PARAMETER);
  // If the driver's page start fails, the spooler page is closed again to keep the two page counts
  // paired.
  if (!StartPagePrinter(printer_)) return FALSE;
  auto start = device_->driver().Get<PFN_DrvStartPage>(INDEX_DrvStartPage);
  if (start && !start(device_->surface())) {
    const DWORD error = GetLastError();
    EndPagePrinter(printer_);
    return Fail(error);
  }
  in_page_ = true;
  return TRUE;
}

BOOL PrinterDC::EndPage() {
  if (!in_page_) return Fail(ERROR_INVALID_PARAMETER);
  in_page_ = false;
  auto send = device_->driver().Get<PFN_DrvSendPage>(INDEX_DrvSendPage);
  const BOOL sent = send ? send(device_->surface()) : TRUE;
  // The error is read before EndPagePrinter can overwrite it; the spooler page always ends, and a
  // driver failure takes precedence over its result.
  const DWORD error = GetLastError();
  const BOOL ended = EndPagePrinter(printer_);
  if (!sent) return Fail(error);
  return ended;
}

BOOL PrinterDC::Reset(const DEVMODEW* settings) {
  if (in_page_) return Fail(ERROR_INVALID_PARAMETER);
  // If enabling or DrvResetPDEV fails, fresh is discarded and the old device stays in use.
  auto fresh = DriverDevice::Enable(driver_, printer_, name_, settings);
  if (!fresh) return FALSE;
  auto reset = driver_->Get<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV);
  if (reset && !reset(device_->pdev(), fresh->pdev())) return FALSE;
  device_ = std::move(fresh);
  if (!in_doc_) return TRUE;
  // The driver ended the document on the old device; it goes on on the new.
  auto start = device_->driver().Get<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
  return start ? start(device_->surface(), doc_name_.data(), job_) : TRUE;
}

BOOL PrinterDC::Draw(const auto& paint) {
  SurfaceCanvas canvas(*device_->surface());
  if (!canvas.ok()) return Fail(ERROR_INVALID_DATA);
  paint(canvas);
  return TRUE;
}

BOOL PrinterDC::FillRect(const RECTL& rect, Rgb color) {
  return Draw([&](const SurfaceCanvas& c) { c.FillRect(rect, color); });
}

BOOL PrinterDC::DrawLine(POINTL from, POINTL to, double width, Rgb color) {
  // The negated test also rejects a NaN width.
  if (!(width > 0)) return Fail(ERROR_INVALID_PARAMETER);
  return Draw([&](const SurfaceCanvas& c) {
    c.SetColor(color);
    cairo_set_line_width(c.cr(), width);
    // The half-pixel offset centres a line on pixels: a 1-pixel line at x = 10 fills column 10,
    // not half of columns 9 and 10.
    cairo_move_to(c.cr(), from.x + 0.5, from.y + 0.5);
    cairo_line_to(c.cr(), to.x + 0.5, to.y + 0.5);
    cairo_stroke(c.cr());
  });
}

BOOL PrinterDC::DrawImage(const ImageSource& image, const RECTL& rect) {
  const LONG w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return Fail(ERROR_INVALID_PARAMETER);
  std::string error;
  // The image's error text is dropped, so callers see only ERROR_INVALID_DATA.
  if (!image.DrawOn(*device_->surface(), rect, &error)) return Fail(ERROR_INVALID_DATA);
  return TRUE;
}

ULONG PrinterDC::Escape(ULONG escape, std::span<const BYTE> in, std::span<BYTE> out) {
  auto call = device_->driver().Get<PFN_DrvEscape>(INDEX_DrvEscape);
  if (!call) return 0;
  return call(device_->surface(), escape, static_cast<ULONG>(in.size()),
              const_cast<BYTE*>(in.data()), static_cast<ULONG>(out.size()), out.data());
}

bool PrinterDC::QueryEscape(USHORT escape) {
  BYTE number[2];
  // The escape number is passed as two little-endian bytes; any positive answer means the escape
  // is supported.
  StoreLE16(number, escape);
  return Escape(QUERYESCSUPPORT, number) > 0;
}

LONG PrinterDC::PassThrough(std::span<const BYTE> data) {
  if (data.size() > 0xFFFF) {
    Fail(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // The record is a 16-bit count followed by the data: the bytes AA BB CC become 03 00 AA BB CC.
  std::vector<BYTE> record(2 + data.size());
  StoreLE16(record.data(), static_cast<std::uint16_t>(data.size()));
  std::copy(data.begin(), data.end(), record.begin() + 2);
  return static_cast<LONG>(Escape(PASSTHROUGH, record));
}

}  // namespace platform::gdi
