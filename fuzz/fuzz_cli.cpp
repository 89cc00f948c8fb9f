// The command line: the input is split into arguments at NUL bytes.
#include <string>
#include <vector>

#include "engine/app/CommandLine.h"
#include "fuzz/FuzzTarget.h"

SC_FUZZ_TARGET(cli) {
  std::vector<std::string> args{"sealcast"};
  std::string cur;
  for (size_t i = 0; i < size && args.size() < 64; ++i) {
    if (data[i] == 0) {
      args.push_back(cur);
      cur.clear();
    } else {
      cur += char(data[i]);
    }
  }
  if (!cur.empty()) args.push_back(cur);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int code = -1;
  auto cl = sc::ParseCommandLine(int(args.size()), argv.data(), code);
  // A parse that goes on has sane values; one that stops says how.
  if (cl && (cl->frames < 0 || cl->levels < 1)) __builtin_trap();
  if (!cl && code < 0) __builtin_trap();
  return 0;
}
