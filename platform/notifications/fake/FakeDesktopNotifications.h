/*
 * Stands in for the desktop's notices in tests: each call goes straight into a shared Record, and
 * no notice is drawn. A caller can take an action out of the record and run its onPress to play a
 * click.
 */
#pragma once

#include "platform/notifications/DesktopNotifications.h"

#include <memory>
#include <vector>

namespace quellmar::platform {

// Records the notices posted; its record outlives it (a stage owns it).
class FakeDesktopNotifications final : public DesktopNotifications {
 public:
  struct Record {
    struct Posted {
      std::u16string text;
      std::optional<NoticeAction> action;
    };
    std::vector<Posted> posted;
    int withdrawals = 0;
  };

  explicit FakeDesktopNotifications(std::shared_ptr<Record> record) : record_(std::move(record)) {}

  void post(const std::u16string& text, std::optional<NoticeAction> action) override {
    record_->posted.push_back({text, std::move(action)});
  }
  // Counts calls, also those with no notice posted before.
  void withdraw() override { ++record_->withdrawals; }

 private:
  std::shared_ptr<Record> record_;
};

}  // namespace quellmar::platform
