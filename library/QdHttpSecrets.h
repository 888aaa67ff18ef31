#pragma once
#include <string>
#include <vector>

#include "http/HttpClient.h"

// Keeps credentials out of the messages of failed web-service requests. A service may
// echo the address or the headers it was sent in its error page, so the texts that
// carry credentials are blotted out wherever they appear, not only where the request
// put them.

// The credentials a request carries: the user information of `url`, the value of every
// query parameter named "Password" (any letter case), each as written and decoded, and
// the value of an Authorization header with its credentials alone.
std::vector<std::string> RequestSecrets(const std::string& url, const std::vector<http::Header>& headers);

// `text` with every occurrence of each secret replaced by "***".
std::string WithoutSecrets(std::string text, std::vector<std::string> secrets);
