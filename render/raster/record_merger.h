// Merges the line records of one print panel: equal lines become one record
// with a repeat count, blank lines become runs, a blank run at the top of a
// resin page is counted (leading blanks) instead of written, and a blank run
// at the end of a page is dropped.
#pragma once

#include <cstdint>

#include "render/raster/record.h"

namespace render {

class RecordMerger {
 public:
  // Binds the panel's two line-scratch records (current and pending) and
  // starts a page. resin: bytes 0x00, 0x01, 0x10 and 0x11 count as blank and
  // leading blank lines are counted; otherwise only 0 is blank.
  void Start(Record first, Record second, bool resin);

  // The record the renderer fills for the next line.
  Record Current() const { return Record(current_, kRecordSize); }

  // Takes the line just rendered into Current(). Finished records go to sink;
  // false when the sink refused them.
  bool Push(ByteSink& sink);

  // End of page: writes the pending line record, drops a pending blank run.
  bool Flush(ByteSink& sink);

  // Blank lines at the top of the page not written (resin only); final once
  // the first non-blank line has come or the page is flushed.
  std::int32_t leadingBlank() const { return leadingBlank_; }

 private:
  enum class Pending : std::uint8_t { None, Line, BlankRun };
  bool IsBlank(const std::uint8_t* record) const;
  bool ClosePending(ByteSink& sink);

  std::uint8_t* current_ = nullptr;
  std::uint8_t* pending_ = nullptr;
  Pending kind_ = Pending::None;
  std::int32_t runLength_ = 0;
  bool runAtTop_ = false;
  bool resin_ = true;
  std::int32_t leadingBlank_ = 0;
  std::int32_t lines_ = 0;  // lines pushed this page
};

}  // namespace render
