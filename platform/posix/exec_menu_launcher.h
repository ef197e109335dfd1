// The hand-over by exec: the running program replaces itself with another
// one that gets the hand-over file. The terminal is readied for it first.
#pragma once
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/menu_launcher.h"

namespace quillory {

// The program to hand over to could not be started.
class HandOverFailed : public std::runtime_error {
 public:
  explicit HandOverFailed(const std::string& what) : std::runtime_error(what) {}
};

// Replaces the process with argv[0] (looked up on PATH when it holds no
// "/"). Returns only by throwing HandOverFailed.
[[noreturn]] void execProgram(const std::vector<std::string>& argv);

// At Exit: the menu program with the hand-over file.
class ExecMenuLauncher : public MenuLauncher {
 public:
  // `beforeExec` readies the terminal for the next program.
  ExecMenuLauncher(std::vector<std::string> argv, std::function<void()> beforeExec)
      : argv_(std::move(argv)), beforeExec_(std::move(beforeExec)) {}

  void startMenu() override;

 private:
  std::vector<std::string> argv_;
  std::function<void()> beforeExec_;
};

}  // namespace quillory
