// The supplies ordering address the low-ribbon notice's E-Order button
// opens: the beginning of a web address, to which the toolbox adds the
// ribbon's part number. Kept for all users under HKEY_LOCAL_MACHINE
// "SOFTWARE\Talvik\Print Security", value "EorderURL".
#pragma once

#include <string>

namespace install {

// Stores the address; only an http or https address of at most 259 bytes
// is taken. False with a message otherwise or when the store refuses.
bool WriteOrderUrl(const std::string& url, std::string* error);

}  // namespace install
