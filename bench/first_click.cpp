// The first click of Button1 in a fresh process (the graph's font is loaded
// then), after the window's first frame, and the warm clicks after it in the
// same process. Prints one line: first=<ns> warm=<median ns>.

#include "application.h"
#include "tform1.h"
#include "window.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

long long timeClick(x3cos::TForm1& form)
{
    const auto start = std::chrono::steady_clock::now();
    form.Button1Click(nullptr);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    x3cos::setUpApplication(application);
    x3cos::TForm1 form;
    const x3cos::bench::FirstFrame frame(form, x3cos::bench::FirstFrame::Then::Mark);
    form.show();
    if (!x3cos::bench::waitForFirstFrame(frame)) {
        std::fprintf(stderr, "the window showed no frame\n");
        return 1;
    }
    const long long first = timeClick(form);
    QCoreApplication::processEvents();
    std::vector<long long> warm;
    for (int i = 0; i < 51; ++i) {
        warm.push_back(timeClick(form));
        QCoreApplication::processEvents();
    }
    std::nth_element(warm.begin(), warm.begin() + 25, warm.end());
    std::printf("first=%lld warm=%lld\n", first, warm[25]);
    return 0;
}
