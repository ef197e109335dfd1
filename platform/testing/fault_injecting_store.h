// A label store that answers chosen operations with a failure number before
// they reach the real store beneath (files in a temporary directory).
#pragma once
#include <deque>
#include <map>

#include "platform/label_store.h"

namespace quillory {

class FaultInjectingStore : public LabelStore {
 public:
  enum class Op { CreateEmpty, Write, Read, List };

  explicit FaultInjectingStore(LabelStore& inner) : inner_(inner) {}
  // The next call of `op` answers `number` without touching the files.
  void inject(Op op, int number) { faults_[op].push_back(number); }

  int createEmpty(const DataDirectory& w, const std::string& f) override {
    if (int n = take(Op::CreateEmpty)) return n;
    return inner_.createEmpty(w, f);
  }
  int writeRecords(const DataDirectory& w, const std::string& f,
                   const std::vector<std::string>& r) override {
    if (int n = take(Op::Write)) return n;
    return inner_.writeRecords(w, f, r);
  }
  int readRecords(const DataDirectory& w, const std::string& f, std::size_t count,
                  std::vector<std::string>& r) override {
    if (int n = take(Op::Read)) return n;
    return inner_.readRecords(w, f, count, r);
  }
  int listNames(const DataDirectory& w, const std::string& t, FileNameList& names) override {
    if (int n = take(Op::List)) return n;
    return inner_.listNames(w, t, names);
  }

 private:
  int take(Op op) {
    auto& q = faults_[op];
    if (q.empty()) return 0;
    int n = q.front();
    q.pop_front();
    return n;
  }
  LabelStore& inner_;
  std::map<Op, std::deque<int>> faults_;
};

}  // namespace quillory
