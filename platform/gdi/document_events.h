// The driver's user-interface module, told about document events the way the
// host's engine tells it: after a document has started, it may start the
// printer's status and maintenance programs.
#pragma once

#include <memory>
#include <string>

#include "platform/base/types.h"

namespace platform::gdi {

class DocumentEvents {
  struct Key {};

 public:
  // Null when the module cannot be loaded or has no event entry: printing
  // goes on without it.
  static std::unique_ptr<DocumentEvents> Load(const std::string& module_path);
  explicit DocumentEvents(Key) {}
  ~DocumentEvents();
  DocumentEvents(const DocumentEvents&) = delete;
  DocumentEvents& operator=(const DocumentEvents&) = delete;

  void StartDocPost(HANDLE printer, void* dc) const;

 private:
  void* handle_ = nullptr;
  void* entry_ = nullptr;
};

}  // namespace platform::gdi
