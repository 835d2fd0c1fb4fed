# SPDX-License-Identifier: MIT
# The checks of the Python system tests: each prints "ok" or "FAIL" and what
# it checks, and keeps the failures for the test's end.

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)
    return condition
