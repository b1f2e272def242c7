#!/usr/bin/env bash
# Runs the Python environment's Windows tests against real components: a CA made for this run by
# openssl, a certificate for DNS:localhost signed by it, the loopback HTTPS server on localhost:443
# serving the fixtures, and the CA trusted in the private prefix's CurrentUser Root store. The
# server is started here and stopped by its process id; the CA leaves the store at the end.
# python_wine_test.sh TEST_PROGRAM TRUST_PROGRAM FIXTURE_FOLDER SCRATCH [gtest arguments...]
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../../../scripts/wine-env.sh"
kw_make_prefix
test_program="$1" trust_program="$2" fixtures="$3" scratch="$4"
shift 4

rm -rf "$scratch" && mkdir -p "$scratch/root"
cp -r "$fixtures/." "$scratch/root/"
cd "$scratch"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Kerbwick test CA $$" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -keyout ca.key -out ca.pem >openssl.log 2>&1 || { cat openssl.log; exit 1; }
openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout server.key -out server.csr >>openssl.log 2>&1
printf 'subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile server.ext \
  -out server.pem >>openssl.log 2>&1 || { cat openssl.log; exit 1; }

python3 "$here/https_fixture_server.py" root server.pem server.key --port 443 --seconds 280 --ready ready.txt \
  >server.log 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null' EXIT
for _ in $(seq 100); do [ -s ready.txt ] && break; kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
[ -s ready.txt ] || { echo "the HTTPS server did not start:"; cat server.log; exit 1; }

# Untrusted first: WinHTTP refuses the server until the CA is in the store.
export KERBWICK_FIXTURE_ROOT="$(winepath -w "$scratch/root" 2>/dev/null)"
timeout -k 5 60 wine "$test_program" --gtest_brief=1 --gtest_filter='Untrusted.*' </dev/null
untrusted=$?
timeout -k 5 60 wine "$trust_program" "$(winepath -w "$scratch/ca.pem" 2>/dev/null)" </dev/null || exit 1
timeout -k 5 240 wine "$test_program" --gtest_brief=1 --gtest_filter='-Untrusted.*' "$@" </dev/null
trusted=$?
timeout -k 5 60 wine "$trust_program" --remove "$(winepath -w "$scratch/ca.pem" 2>/dev/null)" </dev/null
[ $untrusted -eq 0 ] && [ $trusted -eq 0 ] || exit 1
