// The one table behind every handle the platform gives out (engine objects,
// printers, registry keys, mutexes). Handles are numbers that are never
// reused, so a stale or closed handle cannot reach an object made later, a
// made-up one is never dereferenced, and a close on one thread cannot free
// an object another thread still holds through Get.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace platform {

template <typename T>
class HandleTable {
 public:
  // Returns the new object's handle; null when the object is null.
  void* Add(std::shared_ptr<T> object) {
    if (!object) return nullptr;
    std::lock_guard lock(mu_);
    void* handle = reinterpret_cast<void*>(next_);
    next_ += 16;
    objects_.emplace(handle, std::move(object));
    return handle;
  }

  // The object, kept alive for the caller; null when the handle is not live.
  std::shared_ptr<T> Get(const void* handle) const {
    std::lock_guard lock(mu_);
    auto it = objects_.find(handle);
    return it == objects_.end() ? nullptr : it->second;
  }

  // The object while it stays in the table, for callers that serialise
  // their own use of it; null when the handle is not live.
  T* Find(const void* handle) const { return Get(handle).get(); }

  // The first live object the predicate accepts, or null.
  template <typename Pred>
  T* FindIf(Pred pred) const {
    std::lock_guard lock(mu_);
    for (auto& [handle, object] : objects_) {
      if (pred(*object)) return object.get();
    }
    return nullptr;
  }

  // Takes the object out of the table; null when the handle is not live.
  std::shared_ptr<T> Remove(const void* handle) {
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
  std::map<const void*, std::shared_ptr<T>> objects_;
};

}  // namespace platform
