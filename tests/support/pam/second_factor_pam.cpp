// A PAM module for the sshd fixture: a second factor after the password. It asks one prompt,
// not echoed, "Verification code: ", accepts only kSecondFactorCode, and appends every answer
// it gets to the file named by its argument "record=<file>" (what the client gave away).
// Loaded by sshd, never by a test program, so it declares the few libpam calls it makes
// instead of needing its headers.

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {

struct pam_handle;
int pam_prompt(pam_handle* handle, int style, char** response, const char* format, ...);

constexpr int kPamSuccess = 0;
constexpr int kPamAuthError = 7;
constexpr int kPamPromptEchoOff = 1;
constexpr const char* kSecondFactorCode = "424242";

__attribute__((visibility("default"))) int pam_sm_authenticate(pam_handle* handle, int, int argc, const char** argv) {
  char* answer = nullptr;
  if (pam_prompt(handle, kPamPromptEchoOff, &answer, "%s", "Verification code: ") != kPamSuccess || !answer) {
    return kPamAuthError;
  }
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "record=", 7) != 0) continue;
    if (std::FILE* record = std::fopen(argv[i] + 7, "a")) {
      std::fprintf(record, "%s\n", answer);
      std::fclose(record);
    }
  }
  const bool right = std::strcmp(answer, kSecondFactorCode) == 0;
  std::memset(answer, 0, std::strlen(answer));
  std::free(answer);
  return right ? kPamSuccess : kPamAuthError;
}

__attribute__((visibility("default"))) int pam_sm_setcred(pam_handle*, int, int, const char**) { return kPamSuccess; }

}  // extern "C"
