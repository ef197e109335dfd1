// The functions of libcups that the spooler jobs use, loaded with dlopen
// when the first of them is called. Linked in, libcups and the thirty
// libraries it needs (TLS, Kerberos, D-Bus, ...) would load at every start
// of every program, most of which never print to a spooler; loading them
// costs more than all the rest of a start. Each function here has the
// signature of <cups/cups.h> and hands the call on; without libcups it
// answers as a server that cannot be reached would. A libcups function
// newly used by the programs or their tests needs its entry here: the link
// fails without one.
#include <cups/cups.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>

namespace {

void* libcups() {
  static void* const handle = [] {
    void* h = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    return h ? h : dlopen("libcups.so", RTLD_NOW | RTLD_LOCAL);
  }();
  return handle;
}

template <typename F>
F resolved(const char* name) {
  void* h = libcups();
  return h ? reinterpret_cast<F>(dlsym(h, name)) : nullptr;
}

}  // namespace

// The real function `name`, found once; `real` is null without libcups.
#define QUILLORY_CUPS_REAL(name) static const auto real = resolved<decltype(&::name)>(#name)

extern "C" {

int ippPort(void) {
  QUILLORY_CUPS_REAL(ippPort);
  return real ? real() : 631;
}

void ippDelete(ipp_t* ipp) {
  QUILLORY_CUPS_REAL(ippDelete);
  if (real) real(ipp);
}

ipp_attribute_t* ippAddString(ipp_t* ipp, ipp_tag_t group, ipp_tag_t value_tag, const char* name,
                              const char* language, const char* value) {
  QUILLORY_CUPS_REAL(ippAddString);
  return real ? real(ipp, group, value_tag, name, language, value) : nullptr;
}

ipp_attribute_t* ippAddStrings(ipp_t* ipp, ipp_tag_t group, ipp_tag_t value_tag, const char* name,
                               int num_values, const char* language, const char* const* values) {
  QUILLORY_CUPS_REAL(ippAddStrings);
  return real ? real(ipp, group, value_tag, name, num_values, language, values) : nullptr;
}

ipp_t* ippNewRequest(ipp_op_t op) {
  QUILLORY_CUPS_REAL(ippNewRequest);
  return real ? real(op) : nullptr;
}

ipp_attribute_t* ippFindAttribute(ipp_t* ipp, const char* name, ipp_tag_t value_tag) {
  QUILLORY_CUPS_REAL(ippFindAttribute);
  return real ? real(ipp, name, value_tag) : nullptr;
}

const char* ippGetString(ipp_attribute_t* attr, int element, const char** language) {
  QUILLORY_CUPS_REAL(ippGetString);
  return real ? real(attr, element, language) : nullptr;
}

ipp_status_t ippGetStatusCode(ipp_t* ipp) {
  QUILLORY_CUPS_REAL(ippGetStatusCode);
  return real ? real(ipp) : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
}

int ippGetInteger(ipp_attribute_t* attr, int element) {
  QUILLORY_CUPS_REAL(ippGetInteger);
  return real ? real(attr, element) : 0;
}

int ippGetCount(ipp_attribute_t* attr) {
  QUILLORY_CUPS_REAL(ippGetCount);
  return real ? real(attr) : 0;
}

void httpSetTimeout(http_t* http, double timeout, http_timeout_cb_t cb, void* user_data) {
  QUILLORY_CUPS_REAL(httpSetTimeout);
  if (real) real(http, timeout, cb, user_data);
}

void httpClose(http_t* http) {
  QUILLORY_CUPS_REAL(httpClose);
  if (real) real(http);
}

http_t* httpConnect2(const char* host, int port, http_addrlist_t* addrlist, int family,
                     http_encryption_t encryption, int blocking, int msec, int* cancel) {
  QUILLORY_CUPS_REAL(httpConnect2);
  return real ? real(host, port, addrlist, family, encryption, blocking, msec, cancel) : nullptr;
}

http_uri_status_t httpAssembleURI(http_uri_coding_t encoding, char* uri, int urilen,
                                  const char* scheme, const char* username, const char* host,
                                  int port, const char* resource) {
  QUILLORY_CUPS_REAL(httpAssembleURI);
  return real ? real(encoding, uri, urilen, scheme, username, host, port, resource)
              : HTTP_URI_STATUS_BAD_ARGUMENTS;
}

http_uri_status_t httpAssembleURIf(http_uri_coding_t encoding, char* uri, int urilen,
                                   const char* scheme, const char* username, const char* host,
                                   int port, const char* resourcef, ...) {
  // The resource formatted here, as libcups itself does, then assembled.
  char resource[1024];
  va_list args;
  va_start(args, resourcef);
  const int n = std::vsnprintf(resource, sizeof resource, resourcef, args);
  va_end(args);
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof resource) {
    if (uri && urilen > 0) *uri = '\0';
    return HTTP_URI_STATUS_BAD_RESOURCE;
  }
  return httpAssembleURI(encoding, uri, urilen, scheme, username, host, port, resource);
}

ipp_status_t cupsLastError(void) {
  QUILLORY_CUPS_REAL(cupsLastError);
  return real ? real() : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
}

const char* cupsServer(void) {
  QUILLORY_CUPS_REAL(cupsServer);
  return real ? real() : "localhost";
}

http_encryption_t cupsEncryption(void) {
  QUILLORY_CUPS_REAL(cupsEncryption);
  return real ? real() : HTTP_ENCRYPTION_IF_REQUESTED;
}

const char* cupsUser(void) {
  QUILLORY_CUPS_REAL(cupsUser);
  return real ? real() : "";
}

void cupsSetServer(const char* server) {
  QUILLORY_CUPS_REAL(cupsSetServer);
  if (real) real(server);
}

void cupsSetPasswordCB2(cups_password_cb2_t cb, void* user_data) {
  QUILLORY_CUPS_REAL(cupsSetPasswordCB2);
  if (real) real(cb, user_data);
}

const char* cupsGetOption(const char* name, int num_options, cups_option_t* options) {
  QUILLORY_CUPS_REAL(cupsGetOption);
  return real ? real(name, num_options, options) : nullptr;
}

cups_dest_t* cupsGetNamedDest(http_t* http, const char* name, const char* instance) {
  QUILLORY_CUPS_REAL(cupsGetNamedDest);
  return real ? real(http, name, instance) : nullptr;
}

void cupsFreeDests(int num_dests, cups_dest_t* dests) {
  QUILLORY_CUPS_REAL(cupsFreeDests);
  if (real) real(num_dests, dests);
}

ipp_t* cupsDoRequest(http_t* http, ipp_t* request, const char* resource) {
  QUILLORY_CUPS_REAL(cupsDoRequest);
  if (real) return real(http, request, resource);
  ippDelete(request);  // taken over, as libcups does
  return nullptr;
}

int cupsCreateJob(http_t* http, const char* name, const char* title, int num_options,
                  cups_option_t* options) {
  QUILLORY_CUPS_REAL(cupsCreateJob);
  return real ? real(http, name, title, num_options, options) : 0;
}

http_status_t cupsStartDocument(http_t* http, const char* name, int job_id, const char* docname,
                                const char* format, int last_document) {
  QUILLORY_CUPS_REAL(cupsStartDocument);
  return real ? real(http, name, job_id, docname, format, last_document) : HTTP_STATUS_ERROR;
}

http_status_t cupsWriteRequestData(http_t* http, const char* buffer, size_t length) {
  QUILLORY_CUPS_REAL(cupsWriteRequestData);
  return real ? real(http, buffer, length) : HTTP_STATUS_ERROR;
}

ipp_status_t cupsFinishDocument(http_t* http, const char* name) {
  QUILLORY_CUPS_REAL(cupsFinishDocument);
  return real ? real(http, name) : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
}

ipp_status_t cupsCancelJob2(http_t* http, const char* name, int job_id, int purge) {
  QUILLORY_CUPS_REAL(cupsCancelJob2);
  return real ? real(http, name, job_id, purge) : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
}

int cupsGetJobs2(http_t* http, cups_job_t** jobs, const char* name, int myjobs, int whichjobs) {
  QUILLORY_CUPS_REAL(cupsGetJobs2);
  if (real) return real(http, jobs, name, myjobs, whichjobs);
  if (jobs) *jobs = nullptr;
  return -1;
}

void cupsFreeJobs(int num_jobs, cups_job_t* jobs) {
  QUILLORY_CUPS_REAL(cupsFreeJobs);
  if (real) real(num_jobs, jobs);
}

}  // extern "C"
