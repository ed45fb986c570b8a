# gnuplot -e "dir='OUTDIR'" ensembox.gp: density of hard disks against beta*P
# beside Henderson's equation of state; writes OUTDIR/ensembox.png.
if (!exists("dir")) dir = "experiments-out"
set terminal pngcairo size 900,600 noenhanced
set output dir."/ensembox.png"
set xlabel "beta P (diameter 1)"
set ylabel "density"
set key bottom right
# Henderson's beta*P as a function of the density, drawn parametrically.
eta(r) = pi * r / 4
betaP(r) = r * (1 + eta(r)**2 / 8) / (1 - eta(r))**2
set parametric
set trange [0:0.85]
set xrange [0:7]
set yrange [0:0.9]
plot betaP(t), t title "Henderson (1975)" lc rgb "black", \
     dir."/ensembox.dat" using 1:2:3 with yerrorbars pt 7 lc rgb "blue" title "ensembox, 49 disks, NPT"
