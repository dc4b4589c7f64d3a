#pragma once

namespace ripple {

// The settings the program changes at start (the break key, the interrupt
// signal); put back when it ends.
class SystemSettings {
 public:
  virtual ~SystemSettings() = default;
  virtual void Restore() = 0;
};

}  // namespace ripple
