#pragma once

#include <string>
#include <vector>

namespace zelv::palette {

// The other names in the file's directory that differ from it only in case (ASCII letters), in
// byte order so that the choice does not depend on the directory's order.
std::vector<std::string> case_variants(const std::string& path);

// While one lives, case_variants reads each directory once and keeps its names: a run writes
// .rgb files and snapshots beside its pictures, and reading the directory again after each
// would make a run over a collection quadratic. A name that appears later is seen by the next
// run; a palette file of the exact name is opened before any variant is looked for.
class ListingsForRun {
 public:
  ListingsForRun();
  ~ListingsForRun();
  ListingsForRun(const ListingsForRun&) = delete;
  ListingsForRun& operator=(const ListingsForRun&) = delete;
};

}  // namespace zelv::palette
