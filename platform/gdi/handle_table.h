// A registry of the engine's live objects. Handles are numbers that are never
// reused, so a stale handle cannot reach an object made later at the same
// address, and a made-up one is never dereferenced.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace platform::gdi {

template <typename T>
class HandleTable {
 public:
  // Returns the new object's handle.
  void* Add(std::unique_ptr<T> object) {
    std::lock_guard lock(mu_);
    void* handle = reinterpret_cast<void*>(next_);
    next_ += 16;
    objects_.emplace(handle, std::move(object));
    return handle;
  }

  // Null when the handle is not live.
  T* Find(const void* handle) const {
    std::lock_guard lock(mu_);
    auto it = objects_.find(handle);
    return it == objects_.end() ? nullptr : it->second.get();
  }

  // The first live object the predicate accepts, or null.
  template <typename Pred>
  T* FindIf(Pred pred) const {
    std::lock_guard lock(mu_);
    for (auto& [handle, object] : objects_) {
      if (pred(*object)) return object.get();
    }
    return nullptr;
  }

  // Takes the object out of the table; empty when the handle is not live.
  std::unique_ptr<T> Remove(const void* handle) {
    std::lock_guard lock(mu_);
    auto it = objects_.find(handle);
    if (it == objects_.end()) return nullptr;
    auto object = std::move(it->second);
    objects_.erase(it);
    return object;
  }

 private:
  mutable std::mutex mu_;
  std::uintptr_t next_ = 0x10000;
  std::map<const void*, std::unique_ptr<T>> objects_;
};

}  // namespace platform::gdi
