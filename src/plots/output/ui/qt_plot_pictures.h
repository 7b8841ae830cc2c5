// The plot pictures on Qt: a tab rendered into a QImage (PNG, JPEG, and the
// pixel buffer of the BMP, TIFF and GIF writers), an SVG generator, a PDF
// writer or a metafile, and the clipboard's formats. The windowed program
// and zor-cli (offscreen) install it.
#pragma once
#include <QImage>
#include <QMimeData>
#include <memory>

#include "plots/output/plot_output.h"

namespace zor {

class QtPlotPictures : public PlotPictureService {
 public:
  bool WritePicture(PlotTab& tab, const PictureRequest& request, std::string& reason) override;
  bool CopyPicture(PlotTab& tab, const PictureRequest& request, std::string& reason) override;
  bool PictureBytes(PlotTab& tab, const PictureRequest& request, std::vector<uint8_t>& bytes,
                    std::string& reason) override;
  std::vector<uint8_t> Thumbnail(PlotTab& tab, bool color) override;
  bool ReportPicture(PlotTab& tab, const PictureRequest& request, zor::ReportPicture& out,
                     std::string& reason) override;
  double ScreenDpi() const override;
};

// The tab drawn into an RGB image at `scale` (1: window size), white
// round the plot; the tab's positions are as before afterwards. A null image
// when it can not be made; `why` then says why when the picture would be
// larger than a plot picture may be (PlotPictureSizeProblem).
QImage RenderPlotImage(PlotTab& tab, double scale, bool color, std::string* why = nullptr);
// The clipboard's contents for a tab: PNG and SVG and the EMF bytes
// ("image/emf") as the bitmap-copy choice says; a 3-D tab gives PNG only.
std::unique_ptr<QMimeData> PlotClipboardData(PlotTab& tab, const PictureRequest& request, std::string& reason);

// Installs the picture service (once); zor-cli first makes an offscreen
// QGuiApplication when there is none.
void InstallQtPlotPictures();
// For console programs: the picture service, which makes a QGuiApplication
// on the offscreen platform (when no application object exists) the first
// time a picture is asked for.
void InstallConsolePlotPictures(int& argc, char** argv);

}  // namespace zor
