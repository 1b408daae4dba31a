// A camera's RTSP server for tests: GStreamer's RTSP server library on 127.0.0.1 at a free port,
// streaming a moving test picture (MJPEG over RTP, interleaved in the RTSP connection, so no UDP
// port is opened) under "/cam1". Prints "port <n>" once it listens and runs until its standard
// input closes, so it ends with the test that started it.
#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char **argv)
{
    gst_init(&argc, &argv);
    for (const char *name : {"videotestsrc", "videoconvert", "jpegenc", "rtpjpegpay"}) {
        GstElementFactory *factory = gst_element_factory_find(name);
        if (!factory) {
            std::printf("missing %s\n", name);
            return 2;
        }
        gst_object_unref(factory);
    }
    GMainLoop *loop = g_main_loop_new(nullptr, FALSE);
    GstRTSPServer *server = gst_rtsp_server_new();
    gst_rtsp_server_set_address(server, "127.0.0.1");
    gst_rtsp_server_set_service(server, "0");

    GstRTSPMediaFactory *factory = gst_rtsp_media_factory_new();
    // The JPEG payloader takes 4:2:0 pictures only.
    gst_rtsp_media_factory_set_launch(
        factory, "( videotestsrc is-live=true pattern=ball ! "
                 "video/x-raw,width=320,height=240,framerate=15/1 ! videoconvert ! "
                 "video/x-raw,format=I420 ! jpegenc quality=60 ! rtpjpegpay name=pay0 pt=26 )");
    gst_rtsp_media_factory_set_shared(factory, TRUE);
    gst_rtsp_media_factory_set_protocols(factory, GST_RTSP_LOWER_TRANS_TCP);
    GstRTSPMountPoints *mounts = gst_rtsp_server_get_mount_points(server);
    gst_rtsp_mount_points_add_factory(mounts, "/cam1", factory);
    g_object_unref(mounts);
    if (gst_rtsp_server_attach(server, nullptr) == 0) {
        std::printf("cannot listen\n");
        return 3;
    }
    std::printf("port %d\n", gst_rtsp_server_get_bound_port(server));
    std::fflush(stdout);

    std::thread watch([loop] {
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        g_main_loop_quit(loop);
    });
    g_main_loop_run(loop);
    watch.join();
    g_object_unref(server);
    g_main_loop_unref(loop);
    return 0;
}
