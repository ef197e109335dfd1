// The hand-over to the menu program LABEL at Exit.
#pragma once

namespace quillory {

class MenuLauncher {
 public:
  virtual ~MenuLauncher() = default;
  // Starts the menu program with the hand-over file unchanged. The real face
  // replaces the program and does not come back unless that failed, when it
  // throws HandOverFailed.
  virtual void startMenu() = 0;
};

}  // namespace quillory
