// Parsing and carrying out screen-manager commands.
#include "platform/screen_manager.h"

#include <string>

#include "platform/fatal_error.h"

namespace quillory {
namespace {

// Reads a command from left to right, with i_ as the only state. A failed literal() leaves i_
// where it was, so the parser can try one form after another. A failed number() or position() may
// already have moved i_, so a caller has to give up after one of those.
class CommandParser {
 public:
  explicit CommandParser(std::string_view t) : t_(t) {}
  bool literal(std::string_view s) {
    // i_ moves only past characters that exist, so it never exceeds the size and substr() cannot
    // throw; at the end it yields an empty view, which no non-empty literal matches.
    if (t_.substr(i_, s.size()) != s) return false;
    i_ += s.size();
    return true;
  }
  bool number(int& out) {
    std::size_t start = i_;
    long v = 0;
    while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9' && i_ - start < 3)
      v = v * 10 + (t_[i_++] - '0');
    // At least one digit and at most three: "080" gives 80, while "0080" stops after three digits,
    // sees a fourth and fails. The limit also keeps v at 999 or below.
    if (i_ == start || (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9')) return false;
    out = static_cast<int>(v);
    return true;
  }
  bool position(int& r, int& c) {
    return literal("(") && number(r) && literal(",") && number(c) && literal(")");
  }
  // Stops in front of the "," or "/" without consuming it, because that character tells the caller
  // which form follows. The result may be empty; validName() turns that down.
  std::string_view name() {
    std::size_t start = i_;
    while (i_ < t_.size() && t_[i_] != ',' && t_[i_] != '/') ++i_;
    return t_.substr(start, i_ - start);
  }
  bool atEnd() const { return i_ == t_.size(); }

 private:
  std::string_view t_;
  std::size_t i_ = 0;
};

// A library name becomes part of a file path in libraryFile(), so dots and path separators are not
// among the accepted characters.
bool validName(std::string_view n) {
  if (n.empty()) return false;
  for (char c : n)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
          c == '-'))
      return false;
  return true;
}

// Returns false so that checkRectangle() can return it directly; parseScreenCommand() drops the
// value with a comma operator and returns nullopt. A null error is allowed.
bool fail(std::string* error, const std::string& what) {
  if (error) *error = what;
  return false;
}

bool checkRectangle(const ScreenCommand& c, std::string* error) {
  auto inScreen = [](int r, int col) {
    return r >= 1 && r <= ScreenModel::Rows && col >= 1 && col <= ScreenModel::Cols;
  };
  if (!inScreen(c.r1, c.c1) || !inScreen(c.r2, c.c2) || c.r1 > c.r2 || c.c1 > c.c2)
    return fail(error, "rectangle lies outside the 25 x 80 screen");
  // Only the moved part's two opposite corners need testing. Rows 11 to 14 moved to row 22 end at
  // 22 + 14 - 11 = 25 and fit; moved to row 23 they would end at 26 and fail.
  if (!inScreen(c.r3, c.c3) || !inScreen(c.r3 + c.r2 - c.r1, c.c3 + c.c2 - c.c1))
    return fail(error, "moved part does not fit the 25 x 80 screen");
  return true;
}

}  // namespace

std::optional<ScreenCommand> parseScreenCommand(std::string_view text, std::string* error) {
  CommandParser p(text);
  ScreenCommand cmd;
  if (!p.literal("~X:")) return fail(error, "a command begins with ~X:"), std::nullopt;
  // The "#1" forms have to be tried before the general "S=", which would read "#1" as a screen
  // name and reject it for the "#".
  if (p.literal("B=#1/")) {
    cmd.kind = ScreenCommand::Kind::SaveScreen;
  } else if (p.literal("S=#1/")) {
    cmd.kind = ScreenCommand::Kind::RestoreScreen;
  } else if (p.literal("L=")) {
    cmd.kind = ScreenCommand::Kind::LoadLibrary;
    cmd.name = p.name();
    if (!validName(cmd.name) || !p.literal("/"))
      return fail(error, "bad library name"), std::nullopt;
  } else if (p.literal("S=")) {
    cmd.name = p.name();
    if (!validName(cmd.name)) return fail(error, "bad screen name"), std::nullopt;
    if (p.literal("/")) {
      cmd.kind = ScreenCommand::Kind::WholeScreen;
    } else {
      cmd.kind = ScreenCommand::Kind::Part;
      if (!p.literal(",") || !p.position(cmd.r1, cmd.c1) || !p.literal(",") ||
          !p.position(cmd.r2, cmd.c2))
        return fail(error, "expected ,(r1,c1),(r2,c2)"), std::nullopt;
      // An unmoved part gets its own corner as destination, so checkRectangle() and execute() need
      // no separate case for it.
      cmd.r3 = cmd.r1;
      cmd.c3 = cmd.c1;
      cmd.placed = p.literal(",");
      if (cmd.placed && !p.position(cmd.r3, cmd.c3))
        return fail(error, "expected ,(r3,c3)"), std::nullopt;
      if (!p.literal("/")) return fail(error, "expected / at the end"), std::nullopt;
      if (!checkRectangle(cmd, error)) return std::nullopt;
    }
  } else {
    return fail(error, "unknown command"), std::nullopt;
  }
  if (!p.atEnd()) return fail(error, "text after the closing /"), std::nullopt;
  return cmd;
}

// Numbers are written without leading zeros, so "(01,1)" comes back as "(1,1)". The placed flag
// keeps a written third position even where it equals the first.
std::string ScreenCommand::text() const {
  auto at = [](int r, int c) { return ",(" + std::to_string(r) + "," + std::to_string(c) + ")"; };
  switch (kind) {
    case Kind::LoadLibrary:
      return "~X:L=" + std::string(name) + "/";
    case Kind::SaveScreen:
      return "~X:B=#1/";
    case Kind::RestoreScreen:
      return "~X:S=#1/";
    case Kind::WholeScreen:
      return "~X:S=" + std::string(name) + "/";
    case Kind::Part:
      return "~X:S=" + std::string(name) + at(r1, c1) + at(r2, c2) + (placed ? at(r3, c3) : "") +
             "/";
  }
  return {};
}

ScreenManager::ScreenManager(ScreenModel& screen, std::filesystem::path libraryDir)
    : screen_(screen), libraryDir_(std::move(libraryDir)) {}

std::filesystem::path ScreenManager::libraryFile(const std::filesystem::path& dir,
                                                 std::string_view name) {
  return dir / (std::string(name) + ".screens");
}

const StoredScreen& ScreenManager::screenNamed(const ScreenCommand& command) const {
  if (!library_)
    throw FatalError("screen command " + command.text() + " before any screen library was loaded");
  const StoredScreen* s = library_->find(command.name);
  if (!s)
    throw FatalError("screen library has no screen " + std::string(command.name) + " (command " +
                     command.text() + ")");
  return *s;
}

void ScreenManager::execute(std::string_view command) {
  std::string error;
  // The parsed name is a view into the command text, which therefore has to stay alive until
  // execute() below returns.
  auto cmd = parseScreenCommand(command, &error);
  if (!cmd) throw FatalError("bad screen command " + std::string(command) + ": " + error);
  execute(*cmd);
}

void ScreenManager::execute(const ScreenCommand& cmd) {
  switch (cmd.kind) {
    case ScreenCommand::Kind::LoadLibrary:
      // If loading throws, the assignment never happens and the previous library stays in use.
      library_ = loadScreenLibrary(libraryFile(libraryDir_, cmd.name));
      break;
    case ScreenCommand::Kind::SaveScreen:
      // Copies the cells only, not the cursor, colours in force or scroll band. A second save
      // replaces the first.
      saved_ = screen_.grid();
      break;
    case ScreenCommand::Kind::RestoreScreen:
      // Without an earlier save this does nothing. The copy is kept, so it can be restored
      // repeatedly.
      if (saved_) screen_.setGrid(*saved_);
      break;
    case ScreenCommand::Kind::WholeScreen:
      screen_.setGrid(screenNamed(cmd).cells);
      break;
    case ScreenCommand::Kind::Part: {
      std::string error;
      // Commands built by the factories have not been through the parser, so the rectangle is
      // checked here, before it is used to index the stored cells.
      if (!checkRectangle(cmd, &error))
        throw FatalError("bad screen command " + cmd.text() + ": " + error);
      const StoredScreen& s = screenNamed(cmd);
      // With rows 11 to 14 placed at row 20, row 12 is read from s.cells[11] and drawn at 20 + 12
      // - 11 = 21.
      for (int r = cmd.r1; r <= cmd.r2; ++r)
        for (int c = cmd.c1; c <= cmd.c2; ++c)
          screen_.setCell(
              cmd.r3 + r - cmd.r1, cmd.c3 + c - cmd.c1,
              s.cells[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)]);
      break;
    }
  }
}

}  // namespace quillory
