#pragma once

namespace quorindal {

// Makes every dense list readable by a screen reader: the list reports its group headers and
// rows as children (list items), each named by the list's accessible label of the row.
void installVoDenseListAccessible();

}  // namespace quorindal
