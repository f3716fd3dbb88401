// The application side of the engine: a printer device context. It opens the
// printer, loads the printer's rendering driver, and turns documents, pages,
// drawing, text and escapes into the driver's calls. Every call returns
// FALSE (or null) with the last error set on failure.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/color.h"
#include "platform/gdi/ddi.h"
#include "platform/gdi/document_events.h"
#include "platform/gdi/driver_device.h"
#include "platform/gdi/image_source.h"
#include "platform/gdi/text_objects.h"

namespace platform::gdi {

struct TextOptions {
  bool by_glyph_index = false;  // hand the driver glyph indices, not characters
  std::optional<RECTL> opaque;  // filled with the background first
  Rgb color{0, 0, 0};
  Rgb background{255, 255, 255};
};

// The printer's default settings record as the spooler keeps it; empty when
// it has none or the record does not fit the answer it came in.
std::vector<std::uint8_t> PrinterDefaultSettings(HANDLE printer);

// Whether the printer's user-interface module hears of this device's
// documents (and so starts the status and maintenance programs).
enum class DocumentEventsFor : std::uint8_t { kUser, kNobody };

class PrinterDC {
  struct Key {};

 public:
  // settings may be null (the driver's defaults). kNobody is for a printer
  // made for one command and removed after it, which has no user to watch
  // it: its user-interface module is not even loaded.
  static std::unique_ptr<PrinterDC> Create(const std::u16string& printer_name,
                                           const DEVMODEW* settings,
                                           DocumentEventsFor events = DocumentEventsFor::kUser);
  // The same with a whole wide settings record as bytes; null with
  // ERROR_INVALID_PARAMETER when the bytes are shorter than the record says.
  static std::unique_ptr<PrinterDC> Create(const std::u16string& printer_name,
                                           std::span<const std::uint8_t> settings,
                                           DocumentEventsFor events = DocumentEventsFor::kUser);
  explicit PrinterDC(Key) {}
  // Abandons an unfinished document, then disables the device.
  ~PrinterDC();
  PrinterDC(const PrinterDC&) = delete;
  PrinterDC& operator=(const PrinterDC&) = delete;

  // The driver's surface: draw in its own coordinates (a landscape surface
  // is as wide as the card is long).
  SIZEL PageSize() const { return device_->surface()->sizlBitmap; }
  const GDIINFO& Caps() const { return device_->caps(); }
  const SURFOBJ& Surface() const { return *device_->surface(); }
  HANDLE printer() const { return printer_; }
  // The spooler job of the document in progress or last ended, 0 for none.
  DWORD job_id() const { return job_; }
  // A font size in points as pixels of this device.
  double PointsToPixels(double points) const;

  // output_file empty: the job goes to the printer's queue. Once started,
  // the driver's user-interface module hears of the document.
  BOOL StartDoc(const std::u16string& doc_name, const std::u16string& output_file = {});
  BOOL EndDoc();
  BOOL StartPage();
  BOOL EndPage();
  // New settings between pages: the new device is made before the old one
  // is given up, and a document in progress continues on it.
  BOOL Reset(const DEVMODEW* settings);

  BOOL FillRect(const RECTL& rect, Rgb color);
  BOOL DrawLine(POINTL from, POINTL to, double width, Rgb color);
  // The image scaled to fill the rectangle.
  BOOL DrawImage(const ImageSource& image, const RECTL& rect);
  // top_left is the top of the text line.
  BOOL DrawText(POINTL top_left, const TextFont& font, std::string_view utf8,
                const TextOptions& options = {});

  // The driver's escape answer; 0 when the driver has no escapes.
  ULONG Escape(ULONG escape, std::span<const BYTE> in, std::span<BYTE> out = {});
  bool QueryEscape(USHORT escape);
  // Sends data through PASSTHROUGH (16-bit count, then the bytes); returns
  // the driver's answer, −1 for data longer than a count can say.
  LONG PassThrough(std::span<const BYTE> data);

 private:
  BOOL Draw(const auto& paint);

  HANDLE printer_ = nullptr;
  std::u16string name_;
  std::shared_ptr<DriverLibrary> driver_;
  std::unique_ptr<DriverDevice> device_;
  std::unique_ptr<DocumentEvents> events_;
  TextContext text_;
  std::u16string doc_name_;
  DWORD job_ = 0;
  bool in_doc_ = false;
  bool in_page_ = false;
};

}  // namespace platform::gdi
