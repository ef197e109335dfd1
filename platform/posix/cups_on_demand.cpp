// The functions of libcups that the spooler jobs use, loaded with dlopen
// when the first of them is called. Linked in, libcups and the thirty
// libraries it needs (TLS, Kerberos, D-Bus, ...) would load at every start
// of every program, most of which never print to a spooler; loading them
// costs more than all the rest of a start. Each function here has the
// signature of <cups/cups.h> and hands the call on; without libcups it
// answers as a server that cannot be reached would. A libcups function
// newly used by the programs or their tests needs its entry here: the link
// fails without one.
//
// The library is loaded by the versioned name of the one the build was made
// with (QUILLORY_CUPS_SONAME), never by another whose interface is unknown.
#include "platform/posix/cups_on_demand.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>

namespace {

#ifndef QUILLORY_CUPS_SONAME
#error "QUILLORY_CUPS_SONAME names the libcups the build was made with"
#endif

// Hands each call on through a pointer that is looked up once: a wrapper's first call gets the
// library handle from here, finds the symbol of its own name, and keeps the pointer in a
// function-local static for later calls. The handle is never closed, so the pointers stay valid
// until the process ends. A failed load is remembered too and not tried again. Where the pointer
// is null, the wrapper gives its own fallback, chosen to read as failure or as nothing there, and
// does not look into the objects it was given.
void* libcups() {
  static void* const handle = dlopen(QUILLORY_CUPS_SONAME, RTLD_NOW | RTLD_LOCAL);
  return handle;
}

// Null has two causes, no library or a library without this symbol, so a wrapper needs only one
// test for both. The lookup goes through the handle, which is how it finds the library's function
// and not the wrapper of the same name. The cast checks nothing: F must match the real signature,
// which the macro ensures by taking it from the header's declaration.
template <typename F>
F resolved(const char* name) {
  void* h = libcups();
  return h ? reinterpret_cast<F>(dlsym(h, name)) : nullptr;
}

}  // namespace

// Asking loads the library if nothing has done so yet. True speaks for the library as a whole, not
// for each single function in it.
bool quillory::cups::libraryPresent() {
  return libcups() != nullptr;
}

// The real function `name`, found once; `real` is null without libcups.
#define QUILLORY_CUPS_REAL(name) static const auto real = resolved<decltype(&::name)>(#name)

extern "C" {

// 631 is the port registered for IPP, so the caller still gets a valid port number.
int ippPort(void) {
  QUILLORY_CUPS_REAL(ippPort);
  return real ? real() : 631;
}

// Without the library there is nothing to free, since ippNew and ippNewRequest then give null.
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

// The null given without the library may be passed on to the ippAdd wrappers, which then return
// null without touching it.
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

// The fallback has to be an error status: 0 is IPP_STATUS_OK and would read as a request that
// succeeded.
ipp_status_t ippGetStatusCode(ipp_t* ipp) {
  QUILLORY_CUPS_REAL(ippGetStatusCode);
  return real ? real(ipp) : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
}

int ippGetInteger(ipp_attribute_t* attr, int element) {
  QUILLORY_CUPS_REAL(ippGetInteger);
  return real ? real(attr, element) : 0;
}

// With a count of 0, a loop over the attribute's values runs no times.
int ippGetCount(ipp_attribute_t* attr) {
  QUILLORY_CUPS_REAL(ippGetCount);
  return real ? real(attr) : 0;
}

// Without the library the callback is dropped and never called.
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

// A variadic function cannot pass its own "..." on to another one, so this is the one wrapper
// without a pointer of its own; it reaches the library through httpAssembleURI.
http_uri_status_t httpAssembleURIf(http_uri_coding_t encoding, char* uri, int urilen,
                                   const char* scheme, const char* username, const char* host,
                                   int port, const char* resourcef, ...) {
  // The resource formatted here, as libcups itself does, then assembled.
  char resource[1024];
  va_list args;
  va_start(args, resourcef);
  const int n = std::vsnprintf(resource, sizeof resource, resourcef, args);
  va_end(args);
  // vsnprintf returns the length the whole text needs, without its terminator: 1023 characters
  // just fit, while 1024 or more mean the text was cut. A cut resource would name something else,
  // so it is refused.
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof resource) {
    // Leaves an empty string, so a caller that ignores the status does not read an unset buffer.
    if (uri && urilen > 0) *uri = '\0';
    return HTTP_URI_STATUS_BAD_RESOURCE;
  }
  return httpAssembleURI(encoding, uri, urilen, scheme, username, host, port, resource);
}

ipp_attribute_t* ippAddInteger(ipp_t* ipp, ipp_tag_t group, ipp_tag_t value_tag, const char* name,
                               int value) {
  QUILLORY_CUPS_REAL(ippAddInteger);
  return real ? real(ipp, group, value_tag, name, value) : nullptr;
}

ipp_attribute_t* ippAddCollection(ipp_t* ipp, ipp_tag_t group, const char* name, ipp_t* value) {
  QUILLORY_CUPS_REAL(ippAddCollection);
  return real ? real(ipp, group, name, value) : nullptr;
}

ipp_t* ippGetCollection(ipp_attribute_t* attr, int element) {
  QUILLORY_CUPS_REAL(ippGetCollection);
  return real ? real(attr, element) : nullptr;
}

ipp_t* cupsDoRequest(http_t* http, ipp_t* request, const char* resource) {
  QUILLORY_CUPS_REAL(cupsDoRequest);
  if (!real) {
    // cupsDoRequest frees the request it is given, whatever the outcome. The fallback must do the
    // same, since callers do not delete the request afterwards.
    ippDelete(request);
    return nullptr;
  }
  return real(http, request, resource);
}

ipp_attribute_t* ippAddBoolean(ipp_t* ipp, ipp_tag_t group, const char* name, char value) {
  QUILLORY_CUPS_REAL(ippAddBoolean);
  return real ? real(ipp, group, name, value) : nullptr;
}

ipp_attribute_t* ippFirstAttribute(ipp_t* ipp) {
  QUILLORY_CUPS_REAL(ippFirstAttribute);
  return real ? real(ipp) : nullptr;
}

ipp_attribute_t* ippNextAttribute(ipp_t* ipp) {
  QUILLORY_CUPS_REAL(ippNextAttribute);
  return real ? real(ipp) : nullptr;
}

const char* ippGetName(ipp_attribute_t* attr) {
  QUILLORY_CUPS_REAL(ippGetName);
  return real ? real(attr) : nullptr;
}

ipp_tag_t ippGetGroupTag(ipp_attribute_t* attr) {
  QUILLORY_CUPS_REAL(ippGetGroupTag);
  return real ? real(attr) : IPP_TAG_ZERO;
}

// -1 is no descriptor, whereas 0 would be standard input.
int httpGetFd(http_t* http) {
  QUILLORY_CUPS_REAL(httpGetFd);
  return real ? real(http) : -1;
}

http_status_t httpGetStatus(http_t* http) {
  QUILLORY_CUPS_REAL(httpGetStatus);
  return real ? real(http) : HTTP_STATUS_ERROR;
}

ipp_status_t cupsLastError(void) {
  QUILLORY_CUPS_REAL(cupsLastError);
  return real ? real() : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
}

// Never null in the fallback, so the name can go straight into a string; the same holds for the
// empty name from cupsUser.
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

// Without the library the name is not kept, and cupsServer goes on answering "localhost".
void cupsSetServer(const char* server) {
  QUILLORY_CUPS_REAL(cupsSetServer);
  if (real) real(server);
}

void cupsSetPasswordCB2(cups_password_cb2_t cb, void* user_data) {
  QUILLORY_CUPS_REAL(cupsSetPasswordCB2);
  if (real) real(cb, user_data);
}

http_status_t cupsWriteRequestData(http_t* http, const char* buffer, size_t length) {
  QUILLORY_CUPS_REAL(cupsWriteRequestData);
  return real ? real(http, buffer, length) : HTTP_STATUS_ERROR;
}

// -1 means the list could not be had; 0 would say that there are no jobs. The list pointer is set
// to null so that it does not stay unset in the caller.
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

void httpClearFields(http_t* http) {
  QUILLORY_CUPS_REAL(httpClearFields);
  if (real) real(http);
}

void httpSetExpect(http_t* http, http_status_t expect) {
  QUILLORY_CUPS_REAL(httpSetExpect);
  if (real) real(http, expect);
}

void httpSetField(http_t* http, http_field_t field, const char* value) {
  QUILLORY_CUPS_REAL(httpSetField);
  if (real) real(http, field, value);
}

void httpSetLength(http_t* http, size_t length) {
  QUILLORY_CUPS_REAL(httpSetLength);
  if (real) real(http, length);
}

char* httpGetAuthString(http_t* http) {
  QUILLORY_CUPS_REAL(httpGetAuthString);
  return real ? real(http) : nullptr;
}

int httpPost(http_t* http, const char* uri) {
  QUILLORY_CUPS_REAL(httpPost);
  return real ? real(http, uri) : -1;
}

// 0 means no data came in time. The fallback answers at once, without spending `msec`.
int httpWait(http_t* http, int msec) {
  QUILLORY_CUPS_REAL(httpWait);
  return real ? real(http, msec) : 0;
}

http_status_t httpUpdate(http_t* http) {
  QUILLORY_CUPS_REAL(httpUpdate);
  return real ? real(http) : HTTP_STATUS_ERROR;
}

void httpFlush(http_t* http) {
  QUILLORY_CUPS_REAL(httpFlush);
  if (real) real(http);
}

http_state_t httpGetState(http_t* http) {
  QUILLORY_CUPS_REAL(httpGetState);
  return real ? real(http) : HTTP_STATE_ERROR;
}

// -1 marks an error, where 0 would read as a write that took no bytes.
ssize_t httpWrite2(http_t* http, const char* buffer, size_t length) {
  QUILLORY_CUPS_REAL(httpWrite2);
  return real ? real(http, buffer, length) : -1;
}

// Success is 0 here, as it is for httpPost and cupsDoAuthentication, so the fallback of all three
// is -1.
int httpReconnect2(http_t* http, int msec, int* cancel) {
  QUILLORY_CUPS_REAL(httpReconnect2);
  return real ? real(http, msec, cancel) : -1;
}

int cupsDoAuthentication(http_t* http, const char* method, const char* resource) {
  QUILLORY_CUPS_REAL(cupsDoAuthentication);
  return real ? real(http, method, resource) : -1;
}

ipp_t* ippNew(void) {
  QUILLORY_CUPS_REAL(ippNew);
  return real ? real() : nullptr;
}

size_t ippLength(ipp_t* ipp) {
  QUILLORY_CUPS_REAL(ippLength);
  return real ? real(ipp) : 0;
}

// The other way round from the HTTP calls: 0 is the failure here.
int ippSetState(ipp_t* ipp, ipp_state_t state) {
  QUILLORY_CUPS_REAL(ippSetState);
  return real ? real(ipp, state) : 0;
}

// The error state differs from IPP_STATE_IDLE, which is 0, so a loop that writes until the data
// state can tell that it must stop.
ipp_state_t ippWrite(http_t* http, ipp_t* ipp) {
  QUILLORY_CUPS_REAL(ippWrite);
  return real ? real(http, ipp) : IPP_STATE_ERROR;
}

ipp_state_t ippRead(http_t* http, ipp_t* ipp) {
  QUILLORY_CUPS_REAL(ippRead);
  return real ? real(http, ipp) : IPP_STATE_ERROR;
}

}  // extern "C"
