// Whether the spooler library could be loaded (cups_on_demand.cpp loads it
// when a spooler job first needs it). Without it every libcups function
// answers as a server that cannot be reached would.
#pragma once

namespace quillory::cups {

bool libraryPresent();

}  // namespace quillory::cups
